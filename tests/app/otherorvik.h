// A second orvik, started as a user starts it on a job of the test's folder
// (TWO.EDF), that holds the job while the window under test works on it.
#pragma once

#include "editorwindows.h"

#include <QDeadlineTimer>
#include <QLockFile>
#include <QProcess>
#include <QThread>

#include <map>

namespace apptest {

// Answers the message box whose text begins with prefix with button, once
// meanwhile has run while the box is up; text: the box's text.
class AnswerWhileAsked : public DialogAnswer {
public:
    AnswerWhileAsked(QString prefix, QMessageBox::StandardButton button, std::function<void()> meanwhile)
        : prefix_(std::move(prefix)), button_(button), meanwhile_(std::move(meanwhile))
    {
    }
    QString text;

private:
    void tick() override
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || !box->button(button_) || !box->text().startsWith(prefix_))
            return;
        done_ = true;
        text = box->text();
        meanwhile_();
        QTest::mouseClick(box->button(button_), Qt::LeftButton);
    }
    QString prefix_;
    QMessageBox::StandardButton button_;
    std::function<void()> meanwhile_;
};

class OtherOrvikWindows : public EditorWindows {
protected:
    void TearDown() override
    {
        endOther();
        EditorWindows::TearDown();
    }
    // The other orvik, when running, ends (killed, as a crash ends it).
    void endOther()
    {
        if (other_.state() != QProcess::NotRunning) {
            other_.kill();
            other_.waitForFinished(5000);
        }
    }
    // The job's files (TWO.*) with their bytes.
    static std::map<QString, std::string> heldJobFiles(const QString &folder)
    {
        return jobFilesIn(folder, {QStringLiteral("TWO.")});
    }
    // The job's data: its file, pending edits, send list and previous version
    // (window placement and dialog folders go to its .ini and .pnt as before).
    static std::map<QString, std::string> heldJobData(const QString &folder)
    {
        return jobFilesIn(folder, {QStringLiteral("TWO.EDF"), QStringLiteral("TWO.mod"), QStringLiteral("TWO.sed"),
                                   QStringLiteral("TWO.~ed")});
    }
    // Another orvik from a program folder of its own (or from folder), opening
    // the job named on its command line; true once it holds the job and has
    // written what its open writes.
    bool startOther(const QString &job, const QString &folder = {})
    {
        if (!launchOther(job, folder))
            return false;
        // Held once the lock names it, settled once its files stay as they are for a second.
        QDeadlineTimer deadline(30000);
        auto last = heldJobFiles(dir_.path());
        int quiet = 0;
        while (!deadline.hasExpired() && other_.state() == QProcess::Running) {
            QThread::msleep(200);
            const auto now = heldJobFiles(dir_.path());
            quiet = now == last ? quiet + 1 : 0;
            last = now;
            if (quiet >= 5 && holder() == other_.processId())
                return true;
        }
        return false;
    }
    // The other orvik started on the job, not waited for.
    bool launchOther(const QString &job, const QString &folder = {})
    {
        const QString bin = QStringLiteral(ORVIK_BIN_DIR);
        const QString program = folder.isEmpty() ? path(QStringLiteral("other")) : folder;
        if (!QFileInfo::exists(bin + QStringLiteral("/orvik")) || !QDir().mkpath(program + QStringLiteral("/para")))
            return false;
        for (const char *file : {"orvik", "libvarrow.so"})
            QFile::copy(bin + QLatin1Char('/') + QLatin1String(file), program + QLatin1Char('/') + QLatin1String(file));
        QFile::setPermissions(program + QStringLiteral("/orvik"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (const QString &name : QDir(bin + QStringLiteral("/para")).entryList(QDir::Files))
            QFile::copy(bin + QStringLiteral("/para/") + name, program + QStringLiteral("/para/") + name);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        other_.setProcessEnvironment(env);
        other_.start(program + QStringLiteral("/orvik"), {job});
        return other_.waitForStarted(10000);
    }
    // Whether the other orvik, launched, takes the job's lock within ms (it
    // asks first when this one holds it, and takes nothing while unanswered).
    bool otherTakesTheJob(int ms)
    {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired() && other_.state() == QProcess::Running) {
            if (holder() == other_.processId())
                return true;
            QThread::msleep(100);
        }
        return holder() == other_.processId();
    }
    // The first clerk renamed in the clerk window (typed, then Tab); the
    // window.
    job::EditorBase *renameClerk(orvik::TMainForm &f, const QString &name)
    {
        job::EditorBase *clerk = openFromMenu(f, "AEdit_Clerk");
        EXPECT_NE(clerk, nullptr);
        if (!clerk)
            return nullptr;
        controls::TEcrNameEdit *edit = renameFirstClerk(clerk, name);
        EXPECT_NE(edit, nullptr);
        if (edit)
            QTest::keyClick(edit, Qt::Key_Tab);
        return clerk;
    }
    // The main window, shown and active.
    orvik::TMainForm &activeForm()
    {
        orvik::TMainForm &f = startForm();
        f.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        return f;
    }
    // File > Open of the job through the real dialog, the boxes that come up
    // answered in turn; the texts of those answered.
    static QStringList openFromFileMenu(orvik::TMainForm &f, const QString &job,
                                        std::deque<QMessageBox::StandardButton> answers)
    {
        FileDialogAnswer name(job);
        BoxAnswers boxes(std::move(answers));
        f.action(QStringLiteral("AFile_Open"))->trigger();
        EXPECT_TRUE(name.done());
        return boxes.texts;
    }
    // The process that holds the job's lock (0: none).
    qint64 holder() const
    {
        QLockFile lock(path(QStringLiteral("TWO.lck")));
        qint64 pid = 0;
        QString host, app;
        return QFile::exists(path(QStringLiteral("TWO.lck"))) && lock.getLockInfo(&pid, &host, &app) ? pid : 0;
    }
    QProcess other_;
};

} // namespace apptest
