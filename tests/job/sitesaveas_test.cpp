// Save As of a site job: the question, the start folder, a job another orvik holds.
#include "sitejobfixture.h"

#include <QFileDialog>
#include <QLineEdit>

namespace jobtest {
namespace {

// A site job of two registers, each with its own name and keyboard record,
// ready to open without the contents dialog.
class SiteSaveAs : public SiteJobTest {
protected:
    QString readySite()
    {
        const QString sgp = site("3", "12", 2,
                                 "EdfFiles=S003P012.EDF,S003P012E001.EDF,S003P012E002.EDF\r\n"
                                 "PerECREditContents=0201,0202,0308,0406\r\n");
        QDir(dir_.path()).mkpath(QStringLiteral("shop"));
        writeEdf(QStringLiteral("shop/S003P012.EDF"), {"0101:1/00", "0401:1/KEY", "9001:1/PLU"}, 150);
        writeEdf(QStringLiteral("shop/S003P012E001.EDF"), {"0201:1/K1", "0406:1/FRONT"}, 150);
        writeEdf(QStringLiteral("shop/S003P012E002.EDF"), {"0201:1/K2", "0406:1/BACK"}, 150);
        return sgp;
    }
    // The site's data: its file and its jobs' files, pending edits, send
    // data and previous versions (window placement and dialog folders go to
    // the .ini and .pnt as for any job).
    std::map<std::string, std::string> siteFiles() const
    {
        std::map<std::string, std::string> out;
        for (const QString& name : QDir(path(QStringLiteral("shop"))).entryList(QDir::Files | QDir::Hidden))
            if (!name.endsWith(QLatin1String(".ini")) && !name.endsWith(QLatin1String(".pnt")))
                out[name.toStdString()] = readFile(path(QStringLiteral("shop/") + name));
        out["shop.sgp"] = readFile(path(QStringLiteral("shop.sgp")));
        return out;
    }
    // The question Save As of a site job asks first.
    static void expectSiteQuestion(const QString& text, bool readOnly)
    {
        EXPECT_TRUE(text.startsWith(QStringLiteral("Save As copies only the network's job file \"S003P012.EDF\", as a job "
                                                   "of one register: the records each register keeps of its own (")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("ECR Name"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Keyboard Layout"))) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("registers' windows")), readOnly) << text.toStdString();
        // A writable site job's windows' edits go into the site's files first, and the question says so.
        EXPECT_EQ(text.contains(QStringLiteral("The edits of the open windows are first saved into the site's files; "
                                               "beyond them the site's files stay as they are.")),
                  !readOnly)
            << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("register. The site's files stay as they are.\n")), readOnly) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("Save the copy?"))) << text.toStdString();
    }
};

// Save As of a site job says first what the copy leaves out; No copies
// nothing, Yes makes the network's job file a job of one register, which
// opens; the site's files stay as they were.
TEST_F(SiteSaveAs, SaveAsOfASiteJobAsksNamingTheRecordsEachRegisterKeeps)
{
    const QString sgp = readySite();
    ASSERT_EQ(jobs_->OpenJob(sgp), 0);
    ASSERT_TRUE(orvik::jobState().MultiSiteJob);
    const auto before = siteFiles();
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        SCOPED_TRACE(answer == QMessageBox::Yes ? "Yes" : "No");
        DialogService::clearScript();
        DialogService::queueFileName(path(QStringLiteral("copy1.edf")));
        DialogService::queueButton(answer);
        jobs_->AFile_SaveAsExecute();
        ASSERT_GE(DialogService::requests().size(), 2u);
        expectSiteQuestion(DialogService::requests()[1].text, false);
        EXPECT_EQ(siteFiles(), before);
        if (answer == QMessageBox::No) {
            EXPECT_FALSE(QFile::exists(path(QStringLiteral("copy1.edf"))));
            EXPECT_TRUE(orvik::jobState().MultiSiteJob);
            continue;
        }
        EXPECT_EQ(readFile(path(QStringLiteral("copy1.edf"))), before.at("S003P012.EDF"));
        const orvik::JobState& st = orvik::jobState();
        EXPECT_TRUE(st.JobOpen);
        EXPECT_FALSE(st.MultiSiteJob);
        EXPECT_EQ(QFile::decodeName(QByteArray::fromStdString(st.EdfPath)), path(QStringLiteral("copy1.edf")));
        EXPECT_EQ(st.EdfList.size(), 1u);
    }
}

// Save As of a site job onto one of the site's own files (a register's job file, the
// network's, any file of the site's job folder, where the copy's side files would lie
// among the registers') is refused before any question, saying which file it is and
// why; every file of the site stays byte for byte, and the site job stays open. A file
// outside the site is asked about (No the default) only after that check.
TEST_F(SiteSaveAs, SaveAsOntoAFileOfTheOpenSiteIsRefused)
{
    const QString sgp = readySite();
    ASSERT_EQ(jobs_->OpenJob(sgp), 0);
    const auto before = siteFiles();
    const QString folder = path(QStringLiteral("shop"));
    const QString inFolder = QStringLiteral("\"%1\" lies in the job folder \"%3\" of the open site \"%2\", which holds only "
                                            "the site's own job files: registers added later take their names there. "
                                            "Choose a name outside that folder.");
    const struct {
        const char* target;
        QString text;
    } cases[] = {
        {"shop/S003P012E001.EDF",
         QStringLiteral("\"%1\" is the job file of register \"Front\" of the open site \"%2\": Save As would write the "
                        "network's job file over it, and the register would lose its own data. Choose a name outside the "
                        "site's job folder \"%3\".")},
        {"shop/S003P012.EDF",
         QStringLiteral("\"%1\" is the network's job file of the open site \"%2\": File > Save saves into it. A copy takes "
                        "a name outside the site's job folder \"%3\".")},
        {"shop/copy.EDF", inFolder},
        {"shop/s003p012e002.edf", inFolder},
        {"shop/S003P012E001.bak", inFolder},
        {"shop/notes.txt", inFolder},
        {"shop.sgp", QStringLiteral("\"%1\" is the open site's file: Save As would write a job over it, and the site would "
                                    "lose its networks and registers. Choose another name.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        DialogService::clearScript();
        DialogService::queueFileName(path(QLatin1String(c.target)));
        DialogService::queueButton(QMessageBox::Yes);
        DialogService::queueButton(QMessageBox::Yes);
        jobs_->AFile_SaveAsExecute();
        const auto& r = DialogService::requests();
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[1].icon, QMessageBox::Information);
        QString expected = c.text;
        expected.replace(QStringLiteral("%1"), path(QLatin1String(c.target)))
            .replace(QStringLiteral("%2"), sgp)
            .replace(QStringLiteral("%3"), folder);
        EXPECT_EQ(r[1].text.toStdString(), expected.toStdString());
        EXPECT_EQ(siteFiles(), before);
        EXPECT_TRUE(orvik::jobState().MultiSiteJob);
        EXPECT_EQ(QFile::decodeName(QByteArray::fromStdString(orvik::jobState().SgpPath)), sgp);
    }

    // A job outside the site that exists: the replace question, No the default and No
    // keeping the file; Yes then goes on to the site question.
    const std::string older = readFile(writeEdf(QStringLiteral("older.edf"), {"0101:1/OLDER"}, 150));
    DialogService::clearScript();
    DialogService::queueFileName(path(QStringLiteral("older.edf")));
    DialogService::queueButton(QMessageBox::No);
    jobs_->AFile_SaveAsExecute();
    ASSERT_EQ(DialogService::requests().size(), 2u);
    EXPECT_EQ(DialogService::requests()[1].icon, QMessageBox::Question);
    EXPECT_EQ(DialogService::requests()[1].text,
              QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(path(QStringLiteral("older.edf"))));
    EXPECT_EQ(readFile(path(QStringLiteral("older.edf"))), older);
    DialogService::clearScript();
    DialogService::queueFileName(path(QStringLiteral("older.edf")));
    DialogService::queueButton(QMessageBox::Yes);
    DialogService::queueButton(QMessageBox::No);
    jobs_->AFile_SaveAsExecute();
    ASSERT_EQ(DialogService::requests().size(), 3u);
    expectSiteQuestion(DialogService::requests()[2].text, false);
    EXPECT_EQ(readFile(path(QStringLiteral("older.edf"))), older);
    EXPECT_EQ(siteFiles(), before);

    // Beside the site file under its name, the copy would share the site's side
    // files (its lock, which this program holds): refused as well, saying so.
    DialogService::clearScript();
    DialogService::queueFileName(path(QStringLiteral("shop.EDF")));
    DialogService::queueButton(QMessageBox::Yes);
    DialogService::queueButton(QMessageBox::Yes);
    jobs_->AFile_SaveAsExecute();
    const auto& r = DialogService::requests();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].text, QStringLiteral("\"%1\" would take the name of the open site's file \"%2\", whose side files (its "
                                        "lock first of all) it would share. Choose another name.")
                             .arg(path(QStringLiteral("shop.EDF")), sgp));
    EXPECT_EQ(siteFiles(), before);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("shop.EDF"))));
    EXPECT_TRUE(orvik::jobState().MultiSiteJob);
}

// Through the real file dialog: a register's job file typed as the name is refused
// at once, with its reason; no question about replacing it comes first.
TEST_F(SiteSaveAs, TheRealFileDialogLeavesTheRefusalFirst)
{
    const QString sgp = readySite();
    ASSERT_EQ(jobs_->OpenJob(sgp), 0);
    const auto before = siteFiles();
    QStringList boxes;
    bool typed = false;
    DialogService::clearScript();
    DialogService::setScripted(false);
    auto* poll = new QTimer(win_);
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto* dlg = qobject_cast<QFileDialog*>(modal)) {
            auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (typed) {
                dlg->reject();  // back in the dialog after a question: it ends here
                return;
            }
            if (!edit)
                return;
            typed = true;
            edit->setText(job("S003P012E001.EDF"));
            QTest::keyClick(edit, Qt::Key_Return);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes << box->text();
            QTest::keyClick(box, Qt::Key_Escape);
        }
    });
    poll->start(10);
    jobs_->AFile_SaveAsExecute();
    poll->deleteLater();
    DialogService::setScripted(true);

    EXPECT_TRUE(typed);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("\"%1\" is the job file of register \"Front\" of the open site \"%2\": Save "
                                                "As would write the network's job file over it, and the register would lose "
                                                "its own data. Choose a name outside the site's job folder \"%3\".")
                                     .arg(job("S003P012E001.EDF"), sgp, path(QStringLiteral("shop")))});
    EXPECT_EQ(siteFiles(), before);
    EXPECT_TRUE(orvik::jobState().MultiSiteJob);
}

// Save As of a site job starts beside the site file while its settings
// remember no Save As folder, and in the remembered one when they do; the
// copy, a job of one register, then starts in the folder it was saved to.
TEST_F(SiteSaveAs, SaveAsOfASiteJobStartsInTheSiteFilesFolder)
{
    const QString sgp = readySite();
    ASSERT_EQ(jobs_->OpenJob(sgp), 0);
    ASSERT_TRUE(orvik::jobState().MultiSiteJob);
    ASSERT_NE(QDir::cleanPath(QFile::decodeName(QByteArray::fromStdString(orvik::jobState().DefaultDir))),
              QDir::cleanPath(dir_.path()));
    job::JobController* jobs = jobs_.get();
    const auto saveAsStart = [jobs] {
        jobs->AFile_SaveAsExecute();
        const auto& r = DialogService::requests();
        return r.empty() || r.front().kind != DialogService::Kind::SaveFile ? std::string("(no save dialog)")
                                                                             : QDir::cleanPath(r.front().text).toStdString();
    };
    DialogService::clearScript();
    EXPECT_EQ(saveAsStart(), QDir::cleanPath(dir_.path()).toStdString());

    QDir().mkpath(path(QStringLiteral("copies")));
    DialogService::clearScript();
    DialogService::queueFileName(path(QStringLiteral("copies/copy1.edf")));
    DialogService::queueButton(QMessageBox::Yes);
    saveAsStart();
    ASSERT_TRUE(QFile::exists(path(QStringLiteral("copies/copy1.edf"))));
    ASSERT_FALSE(orvik::jobState().MultiSiteJob);
    DialogService::clearScript();
    EXPECT_EQ(saveAsStart(), path(QStringLiteral("copies")).toStdString());

    // Reopened, the site job keeps to a Save As folder its settings remember.
    jobs_->AFile_CloseExecute();
    ASSERT_EQ(jobs_->OpenJob(sgp), 0);
    const QString pnt = QFile::decodeName(QByteArray::fromStdString(orvik::jobState().PntPath));
    ASSERT_EQ(common::IniWriteString("SaveDialog", "File_SaveAs", QFile::encodeName(path(QStringLiteral("copies/"))).toStdString(), pnt), true);
    DialogService::clearScript();
    EXPECT_EQ(saveAsStart(), path(QStringLiteral("copies")).toStdString());
}

// A site job another orvik holds opens read-only when the user says so: the
// question says what Save As still does; Save As asks as for any site job,
// also that the registers' windows' edits go, and then the network's job
// file becomes a job of one register of this orvik's; nothing of the site is
// written.
TEST_F(SiteSaveAs, ASiteJobOpenReadOnlyIsSavedAsTheNetworksJobFile)
{
    const QString sgp = readySite();
    const auto before = siteFiles();
    QLockFile other(path(QStringLiteral("shop.lck")));
    ASSERT_TRUE(other.tryLock(0));
    DialogService::queueButton(QMessageBox::Yes);
    ASSERT_EQ(jobs_->OpenJob(sgp), 0);
    ASSERT_FALSE(DialogService::requests().empty());
    const QString question = DialogService::requests()[0].text;
    EXPECT_TRUE(question.startsWith(QStringLiteral("The job \"") + sgp + QStringLiteral("\" is open in another orvik")))
        << question.toStdString();
    EXPECT_TRUE(question.endsWith(QStringLiteral("Open it read-only? It can then be neither saved nor sent; File > Save As "
                                                 "copies its network's job file under another name, as a job of one "
                                                 "register.")))
        << question.toStdString();
    ASSERT_TRUE(jobs_->JobReadOnly());
    ASSERT_TRUE(orvik::jobState().MultiSiteJob);
    // A window of a register open meanwhile.
    job::TActionA* front = nullptr;
    for (job::TActionA* e : jobs_->Entries())
        if (e->EcrName == QStringLiteral("Front") && e->SrcName == QStringLiteral("AEdit_ECR_Name"))
            front = e;
    ASSERT_NE(front, nullptr);
    jobs_->ExecuteEntry(front);
    ASSERT_EQ(jobs_->EditorWindows().size(), 1);

    DialogService::clearScript();
    DialogService::queueFileName(path(QStringLiteral("copy1.edf")));
    DialogService::queueButton(QMessageBox::Yes);
    jobs_->AFile_SaveAsExecute();
    ASSERT_GE(DialogService::requests().size(), 2u);
    expectSiteQuestion(DialogService::requests()[1].text, true);
    for (const auto& r : DialogService::requests())
        EXPECT_FALSE(r.text.contains(QStringLiteral("read-only"))) << r.text.toStdString();
    EXPECT_EQ(siteFiles(), before);
    EXPECT_EQ(readFile(path(QStringLiteral("copy1.edf"))), before.at("S003P012.EDF"));
    const orvik::JobState& st = orvik::jobState();
    EXPECT_TRUE(st.JobOpen);
    EXPECT_FALSE(st.MultiSiteJob);
    EXPECT_FALSE(jobs_->JobReadOnly());
    EXPECT_EQ(QFile::decodeName(QByteArray::fromStdString(st.EdfPath)), path(QStringLiteral("copy1.edf")));
    EXPECT_TRUE(jobs_->EditorWindows().isEmpty());
    // The copy is this orvik's to save.
    QLockFile probe(path(QStringLiteral("copy1.lck")));
    EXPECT_FALSE(probe.tryLock(0));
}

}  // namespace
}  // namespace jobtest
