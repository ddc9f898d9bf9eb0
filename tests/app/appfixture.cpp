/*
 * Gives a UI test a main window over a temporary program folder and resets the state that outlives
 * a test: the program folder, job state, dialog script and help opener. SetUp() prepares that
 * state, startForm() builds the window on demand, and TearDown() undoes it in reverse, with the
 * form closed before the folder setting goes.
 */
#include "appfixture.h"

#include "../common/uiapp.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/helpsystem.h"
#include "common/filelayer.h"
#include "common/inifile.h"
#include "common/ui/dialogservice.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

namespace apptest {

using common::ui::DialogService;

void AppFixture::SetUp()
{
    if (screen_.isValid()) {
        if (!testing_support::uiAppOnScreen(screen_, scale_))
            GTEST_SKIP() << "needs a program of its own with a " << screen_.width() << " x " << screen_.height()
                         << " screen at scale " << scale_ << " (run it alone)";
    } else {
        testing_support::uiApp();
    }
    ASSERT_TRUE(dir_.isValid());
    common::SetProgramFolder(dir_.path());
    orvik::jobTables().Clear();
    orvik::jobState() = orvik::JobState();
    DialogService::setScripted(true);
    DialogService::clearScript();
    // The opener holds this fixture's address, so TearDown() must remove it before the fixture is
    // destroyed.
    orvik::HelpSystem::instance().setOpener([this](const QUrl &url) {
        opened_ << url;
        return true;
    });
}

void AppFixture::TearDown()
{
    // Runs before closeForm(), while the form whose jobs startForm() gave to watch() still exists.
    sendable_.check();
    closeForm();
    orvik::HelpSystem::instance().setOpener(nullptr);
    DialogService::clearScript();
    orvik::jobState() = orvik::JobState();
    common::SetProgramFolder(QString());
    // Moves the process out of dir_, which is deleted with the fixture.
    QDir::setCurrent(QDir::tempPath());
}

orvik::TMainForm &AppFixture::startForm()
{
    closeForm();
    form_ = std::make_unique<orvik::TMainForm>(dir_.path());
    sendable_.watch(form_->jobs());
    form_->show();
    QApplication::processEvents();
    return *form_;
}

void AppFixture::closeForm()
{
    if (form_) {
        form_->close();
        form_.reset();
    }
}

QString AppFixture::path(const QString &name) const { return dir_.path() + QLatin1Char('/') + name; }

std::string AppFixture::spath(const QString &name) const { return QFile::encodeName(path(name)).toStdString(); }

void AppFixture::writeFile(const QString &name, const std::string &bytes) const
{
    QDir().mkpath(QFileInfo(path(name)).absolutePath());
    ASSERT_TRUE(common::ReplaceFileAtomic(path(name), bytes));
}

std::string AppFixture::readFile(const QString &name) const
{
    std::string bytes;
    common::ReadFileBytes(path(name), bytes);
    return bytes;
}

std::string AppFixture::ini(const char *section, const char *key) const
{
    return common::IniRead(section, key, "<none>", path(QStringLiteral("orvik.ini")));
}

void AppFixture::withDialog(const char *objectName, const std::function<void()> &trigger,
                            const std::function<void(QDialog *)> &drive)
{
    bool seen = false;
    // Queued before trigger(), which blocks while the modal dialog runs; the dialog's own event
    // loop then fires the timer.
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dlg) {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String(objectName) && w->isVisible())
                    dlg = qobject_cast<QDialog *>(w);
        }
        // A failed assertion leaves just this lambda, so seen stays false and the check after
        // trigger() fails too.
        ASSERT_NE(dlg, nullptr) << objectName;
        EXPECT_EQ(dlg->objectName(), QLatin1String(objectName));
        seen = true;
        drive(dlg);
        // Closes a dialog that drive() left open; otherwise trigger() would not return.
        if (dlg->isVisible())
            dlg->reject();
    });
    trigger();
    EXPECT_TRUE(seen) << objectName << " was not shown";
}

} // namespace apptest
