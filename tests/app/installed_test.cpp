// The program installed for all users: a program folder the user may not
// write, the job in the user's home. Sends from the real menus reach the
// simulated register through libvarrow.so, the serial device chosen in Comm
// Port Setting is kept in the user's own settings, a print to a PDF file
// where the user may not write says so, and a job whose settings file the
// user may not read is said at opening.
#include "editorwindows.h"
#include "pluwindowinput.h"

#include "comm/varrow.h"
#include "common/inifile.h"
#include "simulator.h"
#include "tests/common/readonlyinstall.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>

#include <sys/stat.h>

namespace apptest {
namespace {

class Installed : public EditorWindows {
protected:
    void TearDown() override
    {
        boxWatch_.stop();
        closeForm();
        install_.reset();
        sim_.reset();
        qunsetenv("VARROW_SERIAL_DEVICES");
        EditorWindows::TearDown();
    }
    // The simulated register (started by this process's own user), then the
    // installed program folder as its user meets it; false: skip with reason().
    bool installWithRegister(const char *family = "kelv")
    {
        sim_ = std::make_unique<linktest::SimRegister>(QStringList{QStringLiteral("--family"), QLatin1String(family)});
        if (!sim_->started())
            return false;
        // The user's own serial device; the test reads what the register stored.
        ::chmod(QFile::encodeName(sim_->ptyPath()).constData(), 0666);
        ::chmod(QFile::encodeName(sim_->storeDir()).constData(), 0755);
        return install();
    }
    bool install(const std::function<void(const QString &program)> &prepare = {})
    {
        // The library's own message boxes are real ones: read and closed here.
        boxWatch_.setInterval(100);
        QObject::connect(&boxWatch_, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(w);
                if (box && box->isVisible()) {
                    libraryBoxes_ << box->text();
                    box->accept();
                }
            }
        });
        boxWatch_.start();
        install_ = std::make_unique<testing_support::ReadOnlyInstall>(
            QStringList{QStringLiteral("para"), QStringLiteral("InitData"), QStringLiteral("kanji.dat")}, prepare);
        if (!install_->ok())
            return false;
        common::SetProgramFolder(install_->program());
        return true;
    }
    const char *reason() const { return install_ ? install_->reason() : "the simulated register did not start"; }

    // The main window of the installed program, shown and active.
    orvik::TMainForm &startInstalled()
    {
        closeForm();
        // Message boxes are answered and recorded by the dialog service.
        DialogService::setScripted(true);
        DialogService::clearScript();
        form_ = std::make_unique<orvik::TMainForm>(install_->program());
        form_->show();
        form_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get()));
        return *form_;
    }
    // A copy of a bundled sample in the user's home, open in the main window.
    QString openInHome(orvik::TMainForm &f, const char *sample, const char *settings = nullptr)
    {
        const QString job = install_->userFolder(QStringLiteral("jobs")) + QStringLiteral("/S.EDF");
        EXPECT_TRUE(QFile::copy(QStringLiteral(ORVIK_BIN_DIR "/InitData/") + QLatin1String(sample), job));
        QFile::setPermissions(job, QFile::ReadOwner | QFile::WriteOwner);
        if (settings) {
            EXPECT_TRUE(common::ReplaceFileAtomic(jobFile(QStringLiteral("S.pnt")), settings));
        }
        EXPECT_EQ(f.jobs()->OpenJob(job), 0);
        return job;
    }
    QString jobFile(const QString &name) const { return install_->home() + QStringLiteral("/jobs/") + name; }
    // The boxes that say something went wrong (not questions, nor the list of
    // the kinds a send left out).
    static QStringList errors()
    {
        QStringList out;
        for (const DialogService::Request &r : DialogService::requests())
            if (r.kind == DialogService::Kind::Message && r.icon != QMessageBox::Question
                && r.icon != QMessageBox::Information)
                out << r.text;
        return out;
    }

    QTimer boxWatch_;
    QStringList libraryBoxes_;
    std::unique_ptr<linktest::SimRegister> sim_;
    std::unique_ptr<testing_support::ReadOnlyInstall> install_;
};

constexpr const char *kSerialSettings = "[Ports]\r\nPORT=Com1\r\nFTP=0\r\nPCServer=0\r\n";

TEST_F(Installed, APartialSendFromTheMenuReachesTheRegister)
{
    if (!installWithRegister())
        GTEST_SKIP() << reason();
    qputenv("VARROW_SERIAL_DEVICES", "Com1=" + QFile::encodeName(sim_->ptyPath()));
    orvik::TMainForm &f = startInstalled();
    const QString job = openInHome(f, "ORVK203.EDF", kSerialSettings);
    DialogService::setScripted(true);
    DialogService::clearScript();
    DialogService::queueFileName(job);
    f.action(QStringLiteral("AComm_SendEdfPLU"))->trigger();
    EXPECT_TRUE(errors().isEmpty()) << errors().join(QLatin1Char('|')).toStdString();
    const QByteArray received = sim_->storeFile(QStringLiteral("received.txt"));
    EXPECT_FALSE(received.isEmpty()) << "nothing reached the register";
    // The temporary files went to the user's runtime folder and are gone.
    EXPECT_TRUE(QDir(install_->runtime() + QStringLiteral("/orvik")).entryList({QStringLiteral("~zelm*")}).isEmpty());
    EXPECT_TRUE(QDir(install_->program()).entryList({QStringLiteral("~zelm*")}).isEmpty());
}

TEST_F(Installed, ThePcServerListIsMadeOrTheReasonIsSaid)
{
    if (!install())
        GTEST_SKIP() << reason();
    orvik::TMainForm &f = startInstalled();
    openInHome(f, "ORVK203.EDF", "[Ports]\r\nPORT=Com1\r\nFTP=1\r\nPCServer=1\r\n");
    const QString bmp = jobFile(QStringLiteral("logo.bmp"));
    ASSERT_TRUE(common::ReplaceFileAtomic(bmp, "BM"));
    QStringList lists;
    job::CommCalls calls;
    calls.putBmpFile = [&](const QString &list, const QString &, int, int, QWidget *) {
        std::string bytes;
        common::ReadFileBytes(list, bytes);
        lists << QString::fromStdString(bytes);
        return 0;
    };
    f.jobs()->setCommCalls(calls);
    DialogService::setScripted(true);
    DialogService::clearScript();
    DialogService::queueFileNames({bmp});
    DialogService::queueButton(QMessageBox::Yes);
    f.action(QStringLiteral("AComm_SendSelectBmp"))->trigger();
    EXPECT_EQ(lists, QStringList{bmp + QStringLiteral("\r\n")});

    // No folder at all for a temporary file: the reasons, not silence.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(install_->program()));
    const QByteArray tmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(install_->program()));
    DialogService::clearScript();
    DialogService::queueFileNames({bmp});
    f.action(QStringLiteral("AComm_SendSelectBmp"))->trigger();
    if (tmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", tmp);
    EXPECT_EQ(lists.size(), 1);
    EXPECT_EQ(errors(), QStringList{QStringLiteral("No temporary file can be made in %1: Permission denied; nor in "
                                                   "the user's own folder: %1/orvik-%2: Permission denied")
                                        .arg(install_->program())
                                        .arg(::geteuid())});
}

TEST_F(Installed, TheSerialDeviceChosenInCommPortSettingIsKeptAndUsed)
{
    if (::access(ORVIK_BIN_DIR, W_OK) == 0 && testing_support::modesApply())
        GTEST_SKIP() << "the library's folder is this user's own: a choice would be kept there for every test";
    if (!installWithRegister())
        GTEST_SKIP() << reason();
    orvik::TMainForm &f = startInstalled();
    const QString job = openInHome(f, "ORVK203.EDF", kSerialSettings);
    const QString device = sim_->ptyPath();
    bool closed = false;
    withDialog("ComSet", [&] { f.action(QStringLiteral("ALoc_CommSet"))->trigger(); }, [&](QDialog *dlg) {
        auto *box = dlg->findChild<QComboBox *>(QStringLiteral("CbDevice"));
        ASSERT_NE(box, nullptr);
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), device);
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("OkBtn")), Qt::LeftButton);
        closed = !dlg->isVisible();
    });
    EXPECT_TRUE(closed) << "OK left the dialog open";
    EXPECT_EQ(common::IniRead("SerialDevices", "Com1", "", install_->userIni()), QFile::encodeName(device).toStdString());

    // A send goes out on the chosen device.
    DialogService::clearScript();
    DialogService::queueFileName(job);
    f.action(QStringLiteral("AComm_SendEDFAll"))->trigger();
    EXPECT_TRUE(errors().isEmpty()) << errors().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(sim_->storeFile(QStringLiteral("received.txt")).isEmpty());

    // After a restart the dialog shows the choice.
    orvik::TMainForm &again = startInstalled();
    again.jobs()->OpenJob(job);
    QString shown;
    withDialog("ComSet", [&] { again.action(QStringLiteral("ALoc_CommSet"))->trigger(); }, [&](QDialog *dlg) {
        shown = dlg->findChild<QComboBox *>(QStringLiteral("CbDevice"))->currentText();
    });
    EXPECT_EQ(shown, device);
}

TEST_F(Installed, APortSettingThatCannotBeKeptLeavesTheJobsSettingsAsTheyWere)
{
    if (::access(ORVIK_BIN_DIR, W_OK) == 0 && testing_support::modesApply())
        GTEST_SKIP() << "the library's folder is this user's own: a choice would be kept there for every test";
    if (!install())
        GTEST_SKIP() << reason();
    orvik::TMainForm &f = startInstalled();
    openInHome(f, "ORVK203.EDF", kSerialSettings);
    std::string before;
    ASSERT_TRUE(common::ReadFileBytes(jobFile(QStringLiteral("S.pnt")), before));
    // No settings folder can be made for the user.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(install_->program() + QStringLiteral("/config")));
    DialogService::clearScript();
    withDialog("ComSet", [&] { f.action(QStringLiteral("ALoc_CommSet"))->trigger(); }, [&](QDialog *dlg) {
        auto *box = dlg->findChild<QComboBox *>(QStringLiteral("CbDevice"));
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), QStringLiteral("/dev/ttyUSB7"));
        dlg->findChild<QComboBox *>(QStringLiteral("CbBps"))->setCurrentIndex(2);
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("OkBtn")), Qt::LeftButton);
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(libraryBoxes_.size(), 1);
    });
    const QStringList shown = libraryBoxes_;
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("The device of port COM1 cannot be kept, so no setting was saved.")))
        << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("Permission denied"))) << shown[0].toStdString();
    std::string after;
    ASSERT_TRUE(common::ReadFileBytes(jobFile(QStringLiteral("S.pnt")), after));
    EXPECT_EQ(after, before);
}

TEST_F(Installed, PrintToAPdfWhereTheUserMayNotWriteSaysWhichFileAndWhy)
{
    if (!install())
        GTEST_SKIP() << reason();
    orvik::TMainForm &f = startInstalled();
    openInHome(f, "ORVK203.EDF");
    ASSERT_NE(openFromMenu(f, "AEdit_PLU"), nullptr);
    DialogService::setScripted(true);
    DialogService::clearScript();
    const QString pdf = install_->program() + QStringLiteral("/plu.pdf");
    DialogService::queuePrint(common::ui::PrintAnswer{false, 0, 0, pdf});
    f.action(QStringLiteral("APrint_Print"))->trigger();
    EXPECT_EQ(errors(), QStringList{QStringLiteral("The PDF file %1 cannot be made: Permission denied").arg(pdf)});
    EXPECT_FALSE(QFileInfo::exists(pdf));
}

TEST_F(Installed, SettingsAnotherUserKeepsToHimselfAreSaidAtOpening)
{
    // A folder both may write; the settings file is its owner's alone.
    QTemporaryDir shared;
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 0777), 0);
    const QString job = shared.path() + QStringLiteral("/S.EDF");
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVIK_BIN_DIR "/InitData/ORVK203.EDF"), job));
    ::chmod(QFile::encodeName(job).constData(), 0666);
    const QString pnt = shared.path() + QStringLiteral("/S.pnt");
    ASSERT_TRUE(common::ReplaceFileAtomic(pnt, "[Ports]\r\nPORT=Com2\r\nFTP=1\r\nPassword=x\r\n", common::kModePrivate));
    std::string before;
    ASSERT_TRUE(common::ReadFileBytes(pnt, before));
    if (!install())
        GTEST_SKIP() << reason();
    if (::faccessat(AT_FDCWD, QFile::encodeName(pnt).constData(), R_OK, AT_EACCESS) == 0)
        GTEST_SKIP() << "this user may read the other user's file";
    orvik::TMainForm &f = startInstalled();
    DialogService::setScripted(true);
    DialogService::clearScript();
    EXPECT_EQ(f.jobs()->OpenJob(job), 0);
    ASSERT_EQ(errors().size(), 1) << errors().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(errors()[0].contains(QStringLiteral("%1: Permission denied").arg(pnt))) << errors()[0].toStdString();

    // A send is refused, the settings file stays as its owner wrote it.
    qputenv("VARROW_SERIAL_DEVICES", "Com1=/dev/null;Com2=/dev/null");
    DialogService::clearScript();
    DialogService::queueFileName(job);
    f.action(QStringLiteral("AComm_SendEDFAll"))->trigger();
    const QString said = (errors() + libraryBoxes_).join(QLatin1Char('|'));
    EXPECT_TRUE(said.contains(QStringLiteral("%1: Permission denied").arg(pnt))) << said.toStdString();
    closeForm();
    install_.reset();
    std::string after;
    ASSERT_TRUE(common::ReadFileBytes(pnt, after));
    EXPECT_EQ(after, before);
}

// The start folders of the file dialogs of an installed program: Place BMP
// Files starts in the job's folder; without a job and with a home where no
// settings or data folder can be made, Send ECR Preset Data starts in the
// home, never in the program folder the user may not write.
TEST_F(Installed, TheFileDialogsStartInTheUsersFoldersNeverInTheProgramFolder)
{
    if (!install())
        GTEST_SKIP() << reason();
    auto startOf = [](DialogService::Kind kind) {
        for (const DialogService::Request &r : DialogService::requests())
            if (r.kind == kind)
                return QDir::cleanPath(r.text);
        return QString();
    };
    const QByteArray home = QFile::encodeName(install_->home());
    const QByteArray config = QFile::encodeName(install_->home() + QStringLiteral("/.config"));
    ASSERT_EQ(::chmod(config.constData(), 0555), 0);
    ASSERT_EQ(::chmod(home.constData(), 0555), 0);
    {
        orvik::TMainForm &f = startInstalled();
        DialogService::clearScript();
        f.action(QStringLiteral("AComm_SendEDFAll"))->trigger();
        EXPECT_EQ(startOf(DialogService::Kind::OpenFile), QDir::cleanPath(install_->home()));
        closeForm();
    }
    ASSERT_EQ(::chmod(home.constData(), 0755), 0);
    ASSERT_EQ(::chmod(config.constData(), 0755), 0);

    orvik::TMainForm &f = startInstalled();
    const QString job = openInHome(f, "ORVK203.EDF", "[Ports]\r\nPORT=Com1\r\nFTP=1\r\nPCServer=1\r\n");
    DialogService::clearScript();
    f.action(QStringLiteral("AComm_SendSelectBmp"))->trigger();
    EXPECT_EQ(startOf(DialogService::Kind::OpenFiles), QFileInfo(job).absolutePath());
}

// An installed program whose administrator put an orvik.ini with
// [Option] CodePage=932 in the program folder: the user's own settings file
// starts as its copy, and the import's notice on a classic European job (its
// Ö lost under 932) names that file, the one to change, by its full path.
TEST_F(Installed, TheCodePageNoticeNamesTheUsersOwnSettingsFile)
{
    if (!install([](const QString &program) {
            QFile ini(program + QStringLiteral("/orvik.ini"));
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write("[Option]\r\nCodePage=932\r\n");
        }))
        GTEST_SKIP() << reason();
    // No send here: the import's boxes are read by this case's own watcher
    // alone (the library's watcher could take one of them first).
    boxWatch_.stop();
    orvik::TMainForm &f = startInstalled();
    EXPECT_EQ(common::IniRead("Option", "CodePage", "", install_->userIni()), "932");
    openInHome(f, "ORV101.EDF");
    DialogService::setScripted(false);   // the real dialogs of the import
    job::EditorBase *plu = openFromMenu(f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    const QString csv = jobFile(QStringLiteral("names.csv"));
    ASSERT_TRUE(common::ReplaceFileAtomic(csv, std::string("PLU Code,PLU Name\r\n1,K\xC3\x96SE\r\n")));
    FileDialogAnswer name(csv);
    MatchingAnswer matching;
    AnyBox boxes;
    QTest::mouseClick(plu->findChild<QAbstractButton *>(QStringLiteral("ImportBtn")), Qt::LeftButton);
    EXPECT_TRUE(name.done());
    const QString said = boxes.texts.join(QStringLiteral(" | "));
    EXPECT_TRUE(said.contains(QStringLiteral("CodePage setting in [Option] of ") + install_->userIni() +
                              QStringLiteral(", one for every job")))
        << said.toStdString();
    BoxAnswers no({QMessageBox::No, QMessageBox::No});
    f.jobs()->AFile_CloseExecute();
    DialogService::setScripted(true);
}

} // namespace
} // namespace apptest
