// The process's file-size limit: a write past it fails like a full disk, it
// does not end the program. The programs are started as a user starts them
// under a limit of 0 bytes; the save runs in this process, which starts as
// the programs do, under a limit below the size of the job's send file.
#include "editorwindows.h"
#include "gridinput.h"

#include "controls/stringgridex.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <sys/resource.h>

namespace apptest {
namespace {

// Whether the running process ignores SIGXFSZ (its status's SigIgn mask).
bool ignoresFileSizeSignal(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigIgn:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGXFSZ - 1)) & 1;
    return false;
}

// The program folder's program started under "prlimit --fsize=0" with its
// output written to files.
void startLimited(QProcess &p, const QString &program, const QStringList &args, const QString &folder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(folder + QStringLiteral("/") + program + QStringLiteral(".out"));
    p.setStandardErrorFile(folder + QStringLiteral("/") + program + QStringLiteral(".err"));
    p.start(QStringLiteral("prlimit"),
            QStringList{QStringLiteral("--fsize=0"), QStringLiteral(ORVIK_BIN_DIR "/") + program} + args);
}

using FileSizeLimit = EditorWindows;

TEST_F(FileSizeLimit, EveryProgramRunsOnUnderALimitOfNoBytes)
{
    if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
        GTEST_SKIP() << "no prlimit";
    // The command-line tools print their usage into a file they may not grow:
    // each ends with its own exit status.
    for (const char *tool : {"jobtool", "keytool", "touchtool", "plannertool"}) {
        if (!QFileInfo::exists(QStringLiteral(ORVIK_BIN_DIR "/") + QLatin1String(tool)))
            continue;
        SCOPED_TRACE(tool);
        QProcess p;
        startLimited(p, QLatin1String(tool), {}, dir_.path());
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 2);
    }
    // The windowed programs, the main program on a job: up, the signal ignored.
    EXPECT_TRUE(QFile::copy(QStringLiteral(ORVIK_BIN_DIR "/InitData/ORV101.EDF"), path(QStringLiteral("L.EDF"))));
    QFile::setPermissions(path(QStringLiteral("L.EDF")), QFile::ReadOwner | QFile::WriteOwner);
    for (const auto &[program, args] : {std::pair{QStringLiteral("orvik"), QStringList{path(QStringLiteral("L.EDF"))}},
                                        std::pair{QStringLiteral("sizmet"), QStringList{}}}) {
        SCOPED_TRACE(program.toStdString());
        QProcess p;
        startLimited(p, program, args, dir_.path());
        ASSERT_TRUE(p.waitForStarted(10000));
        bool ignored = false;
        for (QDeadlineTimer t(10000); !t.hasExpired() && !ignored && p.state() == QProcess::Running;)
            if (!(ignored = ignoresFileSizeSignal(p.processId())))
                QThread::msleep(50);
        EXPECT_TRUE(ignored);
        // Its first writes (settings, the job's lock and side files) fail; it runs on.
        EXPECT_FALSE(p.waitForFinished(2000));
        EXPECT_EQ(p.state(), QProcess::Running);
        p.kill();
        p.waitForFinished(5000);
    }
}

// A PLU renamed and saved while the send file has grown past the limit: the
// append to it fails, the job file is put back, an error box names the send
// file, and the edit is saved once the limit is lifted.
TEST_F(FileSizeLimit, ASaveThatWouldPassTheLimitPutsTheJobBack)
{
    common::IgnoreFileSizeLimitSignal();   // as every program starts
    orvik::TMainForm *f = openSample("ORVK203.EDF", QStringLiteral("K.EDF"));
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const std::string job = readFile(QStringLiteral("K.EDF"));
    // A send file of some sends that did not go, larger than the job.
    const std::string lines = job.substr(0, job.find('\x1a'));
    writeFile(QStringLiteral("K.sed"), lines + lines);
    const std::string sent = readFile(QStringLiteral("K.sed"));

    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    auto *grid = qobject_cast<controls::TStringGridEx *>(plu->DataGrid());
    ASSERT_NE(grid, nullptr);
    const int col = columnHeaded(grid, QStringLiteral("PLU Name"));
    const int row = rowHolding(grid, 1, QStringLiteral("00000000000020"));
    ASSERT_GT(col, 0);
    ASSERT_GT(row, 0);
    clickGridCell(grid, col, row);
    typeKeys(QStringLiteral("ANNA"));
    pressKey(Qt::Key_Return);
    {
        rlimit saved{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit limit = saved;
        limit.rlim_cur = rlim_t(job.size() + (sent.size() - job.size()) / 2);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        BoxAnswers ok({QMessageBox::Ok});
        pressKey(Qt::Key_S, Qt::ControlModifier);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ASSERT_TRUE(ok.done());
        EXPECT_TRUE(ok.texts[0].contains(QStringLiteral("K.sed"))) << ok.texts[0].toStdString();
        EXPECT_TRUE(ok.texts[0].contains(QStringLiteral("File too large"))) << ok.texts[0].toStdString();
    }
    EXPECT_EQ(readFile(QStringLiteral("K.EDF")), job);
    EXPECT_EQ(readFile(QStringLiteral("K.sed")), sent);

    // The limit lifted, the next File > Save puts the edit in.
    NoBoxes none;
    f->action(QStringLiteral("AFile_Save"))->trigger();
    QTest::qWait(10);
    EXPECT_EQ(none.texts, QStringList());
    EXPECT_NE(lineOf(readFile(QStringLiteral("K.EDF")), "9010:R00000000000020\t").find("ANNA"), std::string::npos);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("K.mod"))));
    EXPECT_EQ(readFile(QStringLiteral("K.sed")).compare(0, sent.size(), sent), 0);
}

}  // namespace
}  // namespace apptest
