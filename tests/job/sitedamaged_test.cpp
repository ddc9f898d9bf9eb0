// A site whose stored job files do not open as its job (the network's missing, cut
// before its end mark or of another model; the first register's cut): the contents
// dialog says which file and why, and File New or Use EDF names the files that hold
// data before anything is written. No (Escape on the real box) leaves every file of
// the site as it was; Yes keeps each replaced file beside it under the name given.
#include "sitejobfixture.h"

#include "app/job/commcommands.h"

#include <QLabel>
#include <QListWidget>
#include <QMessageBox>

namespace jobtest {
namespace {

class SiteDamaged : public SiteJobTest {
protected:
    void SetUp() override
    {
        SiteJobTest::SetUp();
        initFiles_[150] = writeEdf(QStringLiteral("init150.edf"), kSource, 150);
        source_ = writeEdf(QStringLiteral("source.edf"), kSource, 150);
    }
    void TearDown() override
    {
        DialogService::setScripted(true);
        SiteJobTest::TearDown();
    }
    // Three registers, each job file with its own records, and the network's.
    QString readySite()
    {
        const QString sgp = site("3", "12", 3,
                                 "EdfFiles=S003P012.EDF,S003P012E001.EDF,S003P012E002.EDF,S003P012E003.EDF\r\n"
                                 "PerECREditContents=0406\r\n");
        QDir().mkpath(path(QStringLiteral("shop")));
        writeEdf(QStringLiteral("shop/S003P012.EDF"), {"0101:1/00", "0401:1/KEY", "9001:1/PLU"}, 150);
        for (int r = 1; r <= 3; ++r)
            writeEdf(QStringLiteral("shop/S003P012E00%1.EDF").arg(r), {"0406:1/TILL " + std::to_string(r)}, 150);
        return sgp;
    }
    // Every file of the site: the site file and its job folder.
    std::map<std::string, std::string> siteFiles() const
    {
        std::map<std::string, std::string> out;
        for (const QString& name : QDir(path(QStringLiteral("shop"))).entryList(QDir::Files | QDir::Hidden))
            out["shop/" + name.toStdString()] = readFile(path(QStringLiteral("shop/") + name));
        out["shop.sgp"] = readFile(path(QStringLiteral("shop.sgp")));
        return out;
    }
    void cut(const char* name) const
    {
        const std::string bytes = readFile(job(name));
        QFile f(job(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.data(), qint64(bytes.size() - 5));
    }
    // Once the contents dialog shows: its notice into notice, the codes of the
    // kinds its per-register list starts with into perEcr, then a click on the button.
    void clickInDialog(const char* button, QString* notice, QStringList* perEcr = nullptr)
    {
        whenShown(QStringLiteral("EditContentSelectFrom"), [button, notice, perEcr](QWidget* w) {
            auto* label = w->findChild<QLabel*>(QStringLiteral("NoticeLbl"));
            *notice = label && label->isVisible() ? label->text() : QString();
            if (auto* ecr = w->findChild<QListWidget*>(QStringLiteral("EcrList")); ecr && perEcr) {
                perEcr->clear();
                for (int row = 0; row < ecr->count(); ++row)
                    *perEcr << ecr->item(row)->data(Qt::UserRole + 1).toString();
            }
            QTest::mouseClick(w->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
            // The question that follows is a real box.
            DialogService::setScripted(false);
        });
    }
    // The first real message box that shows: its text and default button kept, then
    // Escape pressed, or Yes clicked.
    void answerBox(bool yes)
    {
        question_.clear();
        defaultNo_ = false;
        auto* poll = new QTimer(win_);
        QObject::connect(poll, &QTimer::timeout, [this, poll, yes] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll->deleteLater();
            question_ = box->text();
            defaultNo_ = box->defaultButton() == box->button(QMessageBox::No);
            DialogService::setScripted(true);
            if (yes)
                QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        poll->start(10);
    }

    QString source_;
    QString question_;
    bool defaultNo_ = false;
};

TEST_F(SiteDamaged, FileNewOrUseEdfOverADamagedSiteAsksNamingTheFilesAndNoLeavesEveryFile)
{
    enum Kind { FirstCut, NetworkCut, NetworkMissing, NetworkOther };
    const struct Damage {
        const char* name;
        Kind kind;
        const char* file;  // the file the notice names
        const char* why;
    } damages[] = {
        {"first register's job file cut", FirstCut, "S003P012E001.EDF",
         "the file has no end mark giving the network's model 150."},
        {"network's job file cut", NetworkCut, "S003P012.EDF", "the file has no end mark giving the network's model 150."},
        {"network's job file missing", NetworkMissing, "S003P012.EDF", "No such file or directory"},
        {"network's job file of another model", NetworkOther, "S003P012.EDF",
         "the file is a job of model 151, not of the network's model 150."},
    };
    const struct Command {
        const char* button;
        const char* name;
    } commands[] = {{"NewBtn", "File New"}, {"OpenBtn", "Use EDF"}};
    for (const Damage& damage : damages)
        for (const Command& command : commands) {
            SCOPED_TRACE(std::string(damage.name) + ", " + command.name);
            QDir(path(QStringLiteral("shop"))).removeRecursively();
            const QString sgp = readySite();
            switch (damage.kind) {
            case FirstCut: cut("S003P012E001.EDF"); break;
            case NetworkCut: cut("S003P012.EDF"); break;
            case NetworkMissing: QFile::remove(job("S003P012.EDF")); break;
            case NetworkOther: writeEdf(QStringLiteral("shop/S003P012.EDF"), {"0101:1/OTHER"}, 151); break;
            }
            const auto before = siteFiles();
            QStringList held;  // the files that hold data, in list order
            for (const char* name : {"S003P012.EDF", "S003P012E001.EDF", "S003P012E002.EDF", "S003P012E003.EDF"})
                if (QFileInfo::exists(job(name)))
                    held << job(name) + QStringLiteral(" (kept as %1.bak)").arg(QLatin1String(name));
            const QString question = QStringLiteral("%1 writes this network's job files anew. These files hold data and "
                                                    "would be replaced:\n%2\n\nReplace them? Each is first kept under the "
                                                    "name given; No leaves every file as it is.")
                                         .arg(QLatin1String(command.name), held.join(QLatin1Char('\n')));
            const QString notice = QStringLiteral("The network's job files cannot be opened as they are:\n%1: %2\n"
                                                  "File New or Use EDF makes them anew.")
                                       .arg(job(damage.file), QLatin1String(damage.why));

            // No: every file of the site as it was, nothing opened.
            DialogService::clearScript();
            DialogService::queueFileName(source_);
            QString shown;
            clickInDialog(command.button, &shown);
            answerBox(false);
            EXPECT_EQ(jobs_->OpenJob(sgp), 902);
            DialogService::setScripted(true);
            EXPECT_EQ(shown, notice);
            EXPECT_EQ(question_, question);
            EXPECT_TRUE(defaultNo_) << "No is the default";
            EXPECT_EQ(siteFiles(), before);
            EXPECT_FALSE(orvik::jobState().JobOpen);

            // Yes: the new job, each replaced file kept under the name the question gave.
            // The per-register list starts with the kinds the site file keeps per
            // register (0406, the register's name), so the new files keep them so; the
            // site file, which names the same files and kinds, is left byte for byte
            // (its CR LF line ends with it).
            DialogService::clearScript();
            DialogService::queueFileName(source_);
            QStringList perEcr;
            clickInDialog(command.button, &shown, &perEcr);
            answerBox(true);
            ASSERT_EQ(jobs_->OpenJob(sgp), 0);
            DialogService::setScripted(true);
            EXPECT_EQ(question_, question);
            EXPECT_EQ(perEcr, QStringList{QStringLiteral("0406")});
            for (const auto& [name, bytes] : before)
                if (name != "shop.sgp") {
                    EXPECT_EQ(readFile(path(QString::fromStdString(name + ".bak"))), bytes) << name;
                }
            const std::string first = readFile(job("S003P012E001.EDF"));
            EXPECT_EQ(first.find("TILL 1"), std::string::npos);
            EXPECT_EQ(first, "0406:1/TILL\r\n\x1A" "0150");
            EXPECT_EQ(readFile(job("S003P012E003.EDF")), first);
            EXPECT_EQ(readFile(job("S003P012.EDF")).find("0406:"), std::string::npos);
            EXPECT_EQ(readFile(sgp), before.at("shop.sgp"));
            jobs_->AFile_CloseExecute();
        }
}

// A per-register kind the contents list does not offer (a damaged or hand-made
// site file) is named in the dialog's notice before File New writes the files anew.
TEST_F(SiteDamaged, AStoredPerRegisterKindTheListDoesNotOfferIsNamed)
{
    const QString sgp = readySite();
    std::string text = readFile(sgp);
    const std::string key = "PerECREditContents=0406\r\n";
    ASSERT_NE(text.find(key), std::string::npos);
    text.replace(text.find(key), key.size(), "PerECREditContents=0406,9001\r\n");
    {
        QFile f(sgp);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.data(), qint64(text.size()));
    }
    cut("S003P012.EDF");
    DialogService::clearScript();
    QString shown;
    QStringList perEcr;
    clickInDialog("NewBtn", &shown, &perEcr);
    answerBox(true);
    ASSERT_EQ(jobs_->OpenJob(sgp), 0);
    DialogService::setScripted(true);
    EXPECT_EQ(perEcr, QStringList{QStringLiteral("0406")});
    EXPECT_TRUE(shown.startsWith(QStringLiteral("The network's job files cannot be opened as they are:\n"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("\nThe site file keeps 9001 per ECR, which this list does not offer: "
                                              "File New and Use EDF no longer keep it per ECR.")))
        << shown.toStdString();
    jobs_->AFile_CloseExecute();
}

// The split cannot replace a register's file (read-only): the files it wrote go, those it replaced
// come back from the copies kept, and the site file is not changed.
TEST_F(SiteDamaged, ASplitThatCannotWriteAFilePutsEveryFileBack)
{
    const QString sgp = readySite();
    cut("S003P012.EDF");
    // The third register's file is read-only: the split cannot replace it.
    ASSERT_TRUE(QFile::setPermissions(job("S003P012E003.EDF"), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const auto before = siteFiles();
    DialogService::clearScript();
    DialogService::queueButton(QMessageBox::Yes);
    whenShown(QStringLiteral("EditContentSelectFrom"), [](QWidget* w) {
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("NewBtn")), Qt::LeftButton);
    });
    EXPECT_EQ(jobs_->OpenJob(sgp), 902);
    EXPECT_EQ(siteFiles(), before);
    EXPECT_EQ(errorBoxes(), 1);
    EXPECT_FALSE(orvik::jobState().JobOpen);
}

// Forty registers whose job files are empty: the list of those that cannot be sent
// scrolls, and the question stays in view under it, No the default; Escape sends
// nothing.
TEST_F(SiteDamaged, ALongCannotBeSentListKeepsTheQuestionInViewAndNoTheDefault)
{
    const QString sgp = site("3", "12", 42, "PerECREditContents=0406\r\n");
    whenShown(QStringLiteral("EditContentSelectFrom"), [](QWidget* w) {
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("NewBtn")), Qt::LeftButton);
    });
    ASSERT_EQ(jobs_->OpenJob(sgp), 0);
    for (int r = 3; r <= 42; ++r)
        QFile(job("S003P012E001.EDF").replace(QStringLiteral("E001"), QStringLiteral("E%1").arg(r, 3, 10, QLatin1Char('0'))))
            .resize(0);
    int runs = 0;
    job::CommCalls calls = jobs_->commCalls();
    calls.siteJobFile = [&runs](const QString&, const QString&, QWidget*) { return ++runs, 0; };
    jobs_->setCommCalls(calls);
    job::CommCommands commands(jobs_.get(), win_);

    DialogService::clearScript();
    DialogService::setScripted(false);
    QString question, scrolled;
    bool inView = false, defaultNo = false;
    auto* poll = new QTimer(win_);
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll->deleteLater();
        auto* area = box->findChild<QWidget*>(QStringLiteral("MessageTextArea"));
        auto* asked = box->findChild<QLabel*>(QStringLiteral("MessageQuestion"));
        if (area && asked) {
            question = asked->text();
            scrolled = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))->text();
            // Shown whole, inside the box and outside the scrolled text.
            const QRect inBox(asked->mapTo(box, QPoint(0, 0)), asked->size());
            inView = asked->isVisible() && box->rect().contains(inBox) && !area->isAncestorOf(asked);
        }
        defaultNo = box->defaultButton() == box->button(QMessageBox::No);
        DialogService::setScripted(true);
        QTest::keyClick(box, Qt::Key_Escape);
    });
    poll->start(10);
    commands.AComm_SendEDFAllExecute();
    DialogService::setScripted(true);

    EXPECT_EQ(question, QStringLiteral("Send the other registers?"));
    EXPECT_TRUE(inView);
    EXPECT_TRUE(defaultNo) << "No is the default";
    EXPECT_EQ(scrolled.count(QStringLiteral("cannot be sent")), 40) << scrolled.toStdString();
    EXPECT_FALSE(scrolled.contains(QStringLiteral("Send the other registers?")));
    EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace jobtest
