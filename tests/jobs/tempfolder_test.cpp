// The library's work files beside it, when its host is no orvik of that
// folder and an orvik starts there during a send.
#include "jobsfixture.h"

#include "tests/common/filelocks.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

using namespace regjobs;

namespace {

class LibraryTempFolder : public RegisterJobTest {
protected:
    void TearDown() override
    {
        if (orvik.state() != QProcess::NotRunning) {
            orvik.kill();
            orvik.waitForFinished(5000);
        }
        RegisterJobTest::TearDown();
    }
    // orvik and the library copied into the library's folder, so that the
    // folder is that orvik's program folder.
    bool makeProgramFolder()
    {
        for (const char *file : {"orvik", "libvarrow.so"})
            if (!QFile::copy(QStringLiteral(ORVIK_BIN_DIR "/") + QLatin1String(file), lib.filePath(QLatin1String(file))))
                return false;
        return QFile::setPermissions(lib.filePath(QStringLiteral("orvik")),
                                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QStringList workFiles() const
    {
        return QDir(lib.path()).entryList({QStringLiteral("~zelm*")}, QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Starts orvik on the folder and waits until it is through its start-up
    // clean-up: it then holds the folder's lock.
    bool startOrvik()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        orvik.setProcessEnvironment(env);
        orvik.start(lib.filePath(QStringLiteral("orvik")), {});
        if (!orvik.waitForStarted(10000))
            return false;
        const QString lock = lib.filePath(QStringLiteral("orvik-instance.lock"));
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired() && orvik.state() == QProcess::Running) {
            if (testing_support::holdsFileLock(orvik.processId(), lock))
                return true;
            QThread::msleep(20);
        }
        return false;
    }
    QProcess orvik;
};

// A host of the library sends a job; when the send's window is up and its
// work files are made, an orvik starts on the same folder. The send goes on
// from the files it made and the register takes all of it.
TEST_F(LibraryTempFolder, ASendGoesOnWhileAnOrvikStartsOnTheLibrarysFolder)
{
    if (!QFileInfo::exists(QStringLiteral(ORVIK_BIN_DIR "/orvik")))
        GTEST_SKIP() << "no orvik in the program folder";
    ASSERT_TRUE(makeProgramFolder());
    for (const Series &s : kSeries) {
        SCOPED_TRACE(s.name);
        startRegister({"--family", s.family});
        // The orvik is started from the job's window, before the first poll:
        // the host waits for it there, as a busy machine may make it wait.
        QStringList before, after;
        bool started = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->objectName() != QLatin1String("TComDiag") || !w->isVisible() || workFiles().isEmpty())
                    continue;
                watch.stop();
                before = workFiles();
                started = startOrvik();
                after = workFiles();
                return;
            }
        });
        watch.start(5);
        const QByteArray edf = QFile::encodeName(lib.filePath(QStringLiteral("InitData/")
                                                              + QLatin1String(s.classic ? "ORV101.EDF" : "ORVK203.EDF")));
        EXPECT_EQ(ecr_Put_Preset(1, s.model, edf, settings(), 0), VARROW_OK);
        watch.stop();
        ASSERT_TRUE(started) << "orvik did not come up on the folder";
        EXPECT_EQ(after.join(QLatin1Char(' ')).toStdString(), before.join(QLatin1Char(' ')).toStdString())
            << "the orvik's start removed work files of the send";
        EXPECT_FALSE(sim->storeFile("received.txt").isEmpty());
        EXPECT_FALSE(tempFilesLeft());
        orvik.kill();
        orvik.waitForFinished(5000);
    }
}

} // namespace
