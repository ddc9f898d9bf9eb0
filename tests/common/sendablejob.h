// A saved job stays sendable: the window fixtures note every job file a job
// controller opens and, when it is closed or the test ends, convert each one
// whose bytes the test changed through the library's send conversion, as the
// Send command does; a result other than 0 fails the test with the file and
// the result.
// Jobs of the test models (a parameter file that is not the library's own for
// the job's model) are left out: the library does not know their records.
#pragma once

#include "app/core/edffile.h"
#include "app/core/jobstate.h"
#include "comm/varrow.h"
#include "common/ui/errorbox.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace testing_support {

// Tests that save a job the register cannot take, by name ("Suite.Test";
// "Suite.*" for all of a suite), each with its reason.
inline const std::map<std::string, std::string>& unsendableJobTests()
{
    static const std::map<std::string, std::string> byName = {
        {"EditorWindows.SendOfAValueLongerThanItsFieldNamesTheRecordAndField",
         "saves a name longer than its field on purpose, to see the send name the record and the field"},
        {"SiteSave.ASaveIntoARegisterFileTheSendCheckRefusesWritesNothingAndSendAllLeavesItOut",
         "cuts a register's job file while the site is open, to see its save refused and the register left out"},
        {"UnreadableJobLines.ALineTheRegisterCannotTakeIsNamedAtEveryOpenAndTheOpenWritesNothing",
         "saves a job with a line no register takes, opened all the same, to see the line kept and named again"},
    };
    return byName;
}

// The reason the running test is let off the check; empty when it is not.
inline std::string unsendableReason()
{
    const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!t)
        return std::string();
    // Value-parameterised cases carry "/n" after their name, their suites a prefix.
    const std::string suite = t->test_suite_name(), name = suite + "." + t->name();
    const std::string bare = name.substr(0, name.find('/', suite.size()));
    const std::string bareSuite = suite.substr(suite.find('/') == std::string::npos ? 0 : suite.find('/') + 1);
    const auto& table = unsendableJobTests();
    for (const std::string& key : {name, bare, suite + ".*", bareSuite + ".*"}) {
        const auto it = table.find(key);
        if (it != table.end())
            return it->second;
    }
    return std::string();
}

struct JobConversion {
    int result = -1;
    std::string detail;   // the record and field of a 37, when the library names them
    QByteArray sent;      // the send data the conversion wrote (send file, then sub file)
};

// The job file converted into send data as the Send command converts it (the
// job's .pnt as settings when there is one); model 0: the model of the trailer.
inline JobConversion convertJob(const QString& edf, int model = 0)
{
    JobConversion out;
    if (model == 0 && orvik::ReadEDFStatus(model, QFile::encodeName(edf).toStdString()) != 0) {
        out.detail = "no job trailer";
        return out;
    }
    QTemporaryDir work;
    const QString send = work.filePath(QStringLiteral("send.tmp")), sub = work.filePath(QStringLiteral("sub.tmp"));
    QString settings = QFileInfo(edf).path() + QLatin1Char('/') + QFileInfo(edf).completeBaseName()
                       + QStringLiteral(".pnt");
    if (!QFile::exists(settings)) {
        settings = work.filePath(QStringLiteral("job.pnt"));
        QFile f(settings);
        if (f.open(QIODevice::WriteOnly))
            f.write("[Font]\r\nSize=9\r\n");
    }
    for (const QString& name : {send, sub}) {
        QFile f(name);
        if (f.open(QIODevice::WriteOnly))
            f.close();
    }
    out.result = ecr_Convert_Preset_SendData(model, QFile::encodeName(edf).constData(), QFile::encodeName(send).constData(),
                                             QFile::encodeName(sub).constData(),
                                             QFile::encodeName(settings).constData(), 0);
    for (const QString& name : {send, sub}) {
        QFile written(name);
        if (written.open(QIODevice::ReadOnly))
            out.sent += written.readAll();
    }
    if (QCoreApplication::instance()) {
        const QStringList fault = qApp->property(common::ui::kFieldFaultProperty).toStringList();
        if (!fault.isEmpty())
            out.detail = "record " + fault.join(QLatin1Char('/')).toStdString();
    }
    return out;
}

// The explicit check for a test that wants it in the middle.
inline ::testing::AssertionResult JobIsSendable(const QString& edf, int model = 0)
{
    const JobConversion c = convertJob(edf, model);
    if (c.result == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << QFile::encodeName(edf).constData() << ": the send conversion gives "
                                         << c.result << (c.detail.empty() ? "" : " (" + c.detail + ")");
}

// The library's own parameter file of the model ("" when it has none).
inline QByteArray libraryParaFile(int model)
{
    char buf[1024] = {};
    if (ecr_Get_ParaFileName(model, buf, int32_t(sizeof buf)) != 0)
        return QByteArray();
    return QByteArray(buf);
}

inline QByteArray fileBytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Notes the jobs a controller opens; check() converts the changed ones.
class SendableJobs {
public:
    // Connects to a job controller's signals: a job is noted when it opens
    // and checked when it closes (a test may put a fresh copy in its place
    // and open that), the rest when the test ends.
    template <typename Controller> void watch(Controller* c)
    {
        if (!c)
            return;
        QObject::connect(c, &Controller::jobOpened, c, [this](const QString&, const QString&) { noteOpenJob(); });
        QObject::connect(c, &Controller::jobClosed, c, [this] { check(); });
    }
    // The open job's files as they are now (called when a job was opened).
    void noteOpenJob()
    {
        const orvik::JobState& st = orvik::jobState();
        const QByteArray para = fileBytes(QFile::decodeName(QByteArray::fromStdString(st.ParaPath)));
        for (const orvik::EdfListEntry& e : st.EdfList) {
            const QString file = QFile::decodeName(QByteArray::fromStdString(e.path));
            int model = 0;
            if (orvik::ReadEDFStatus(model, e.path) != 0 || model <= 0)
                continue;
            const QByteArray own = libraryParaFile(model);
            if (own.isEmpty() || para.isEmpty() || fileBytes(QFile::decodeName(own)) != para)
                continue;   // a test model: the library does not know it
            jobs_[file] = fileBytes(file);
        }
    }
    // Converts each noted job whose bytes changed since it was opened.
    void check()
    {
        const std::map<QString, QByteArray> jobs = std::move(jobs_);
        jobs_.clear();
        if (!unsendableReason().empty())
            return;
        for (const auto& [file, opened] : jobs) {
            if (!QFile::exists(file) || fileBytes(file) == opened)
                continue;
            EXPECT_TRUE(JobIsSendable(file)) << "(a job a window saved; a test that saves an unsendable job on purpose "
                                                "is named in tests/common/sendablejob.h)";
        }
    }

private:
    std::map<QString, QByteArray> jobs_;   // job file -> its bytes when opened
};

} // namespace testing_support
