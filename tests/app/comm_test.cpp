// The Communications and Network menus with the library calls recorded and
// their results scripted, on a single-register job and with no job open.
#include "appfixture.h"

#include "app/core/edffile.h"
#include "app/core/jobstate.h"
#include "app/dialogs/sendedfcustomizeform.h"
#include "app/job/commcommands.h"
#include "app/job/jobcontroller.h"
#include "common/inifile.h"
#include "common/ui/dialogservice.h"
#include "common/ui/errorbox.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>

#include <deque>

namespace apptest {
namespace {

using common::ui::DialogService;

// Test fixture for the communications menus. start() swaps the library calls for lambdas that
// append one text line per call to calls_ and take their return value from results_, while models_
// answers the model question. File names and buttons are queued in DialogService. A test triggers
// a menu action, then compares the recorded calls, the files left in the folder, the ini entries
// and the dialogs asked for.
class CommTest : public AppFixture {
protected:
    // Must run before a test triggers an action, since it installs the hooks and recorded calls on
    // the form's job controller. The lambdas hold this and read the fixture's queues when they
    // run, so a test can refill models_ and results_ between two triggers.
    orvik::TMainForm &start()
    {
        orvik::TMainForm &f = startForm();
        job::JobHooks hooks;
        // Takes the next scripted model. An empty queue answers 0, which the tests use as a
        // cancelled question, so a test that expects no question can leave models_ empty: an
        // unexpected one would end the command without the call it waits for.
        hooks.modelSelect = [this] {
            ++modelQuestions_;
            if (models_.empty())
                return 0;
            const int m = models_.front();
            models_.pop_front();
            return m;
        };
        // Just models 150 and 160 have a parameter file here; another model gets an empty name.
        // The customize test writes both files to decide which categories are offered.
        hooks.paraFileName = [this](int model) {
            return model == 150 ? path(QStringLiteral("M150.PAM")) : model == 160 ? path(QStringLiteral("M160.PAM")) : QString();
        };
        hooks.initDataFileName = [this](int model) { return path(QStringLiteral("init%1.edf").arg(model)); };
        f.jobs()->setHooks(hooks);
        job::CommCalls c;
        // Gives the scripted results in call order, one per transfer, and 0 for success once the
        // queue is empty. Tests therefore queue results only where a failure matters.
        auto result = [this] {
            if (results_.empty())
                return 0;
            const int r = results_.front();
            results_.pop_front();
            return r;
        };
        // Writes the received data whatever result follows, so a failed receive also leaves a
        // filled work file behind. The two S fields differ on purpose: the receive test expects SX
        // of the 0101 line to stay and S9 of the PLU line to go.
        c.getPreset = [=, this](int port, int model, int sub, const QString &edf, const QString &settings, QWidget *) {
            log(QStringLiteral("getPreset %1 %2 %3 %4 %5").arg(port).arg(model).arg(sub).arg(name(edf), name(settings)));
            QFile out(edf);
            out.open(QIODevice::WriteOnly);
            out.write("0101:1/\tSX\r\n9001:P1\t1\tS9\r\n");
            return result();
        };
        // The content is read during the call, because a partial send passes a work file that is
        // gone once the command ends. sent_ then holds one entry per transfer, in the order of
        // calls_.
        c.putPreset = [=, this](int port, int model, const QString &edf, const QString &settings, QWidget *) {
            QFile in(edf);
            in.open(QIODevice::ReadOnly);
            sent_ << QString::fromLatin1(in.readAll());
            log(QStringLiteral("putPreset %1 %2 %3 %4").arg(port).arg(model).arg(name(edf), name(settings)));
            return result();
        };
        // Writes one fixed line without a trailer, so a trailer found in the saved image must have
        // been added by the program after the transfer.
        c.getRamData = [=, this](int port, int model, const QString &image, const QString &settings, QWidget *) {
            log(QStringLiteral("getRamData %1 %2 %3 %4").arg(port).arg(model).arg(name(image), name(settings)));
            QFile out(image);
            out.open(QIODevice::WriteOnly);
            out.write(":00000001FF\r\n");
            return result();
        };
        c.putRamData = [=, this](int port, int model, const QString &image, const QString &settings, QWidget *) {
            log(QStringLiteral("putRamData %1 %2 %3 %4").arg(port).arg(model).arg(name(image), name(settings)));
            return result();
        };
        // Like the receive, this leaves an EDF without trailer; the conversion test then checks
        // that the program appends the one of the image's model.
        c.convertHexPreset = [=, this](int model, const QString &image, const QString &edf, const QString &settings,
                                 QWidget *) {
            log(QStringLiteral("convertHexPreset %1 %2 %3 %4").arg(model).arg(name(image), name(edf), name(settings)));
            QFile out(edf);
            out.open(QIODevice::WriteOnly);
            out.write("0101:1/X\r\n");
            return result();
        };
        c.setDateTime = [=, this](int port, int model, const QString &settings, QWidget *) {
            log(QStringLiteral("setDateTime %1 %2 %3").arg(port).arg(model).arg(name(settings)));
            return result();
        };
        c.putFlashRom = [=, this](int port, const QString &file, const QString &settings, QWidget *) {
            log(QStringLiteral("putFlashRom %1 %2 %3").arg(port).arg(name(file), name(settings)));
            return result();
        };
        c.prbFlashRom = [=, this](int kind, const QString &file, const QString &settings, QWidget *) {
            log(QStringLiteral("prbFlashRom %1 %2 %3").arg(kind).arg(name(file), name(settings)));
            return result();
        };
        // The list file names the bitmaps to send and is deleted after the transfer, so its text
        // is kept here for the comparison. The log line leaves the list's name out and records the
        // settings file, site and network.
        c.putBmpFile = [=, this](const QString &list, const QString &settings, int site, int network, QWidget *) {
            QFile in(list);
            in.open(QIODevice::ReadOnly);
            bmpLists_ << QString::fromLocal8Bit(in.readAll());
            log(QStringLiteral("putBmpFile %1 %2 %3").arg(name(settings)).arg(site).arg(network));
            return result();
        };
        // This call and the three after it return nothing, so they use up no entry of results_.
        c.setCommPort = [=, this](const QString &settings, int model, QWidget *) {
            log(QStringLiteral("setCommPort %1 %2").arg(name(settings)).arg(model));
        };
        c.setID = [=, this](const QString &settings, QWidget *) { log(QStringLiteral("setID ") + name(settings)); };
        c.setModem = [=, this](const QString &settings, QWidget *) { log(QStringLiteral("setModem ") + name(settings)); };
        c.setOption = [=, this](const QString &settings, QWidget *) { log(QStringLiteral("setOption ") + name(settings)); };
        f.jobs()->setCommCalls(c);
        return f;
    }
    // A job of the model as the program holds it open (paths and model only).
    void fakeJob(const QString &edf, int model)
    {
        orvik::JobState &s = orvik::jobState();
        // The other job files are derived from the EDF's path: for shop/job.edf the settings file
        // becomes shop/job.pnt, and that name then shows up in the recorded calls where orvik.ini
        // stands without a job.
        s.DeriveJobPaths(QFile::encodeName(path(edf)).toStdString());
        s.JobOpen = true;
        s.ModelCode = model;
    }
    // The file's name in the folder; a work file of the program's is "<temp>".
    QString name(const QString &file) const
    {
        // The extra 1 drops the slash after the folder, so a file in a subfolder logs as
        // "in/shop.edf". A path outside the folder stays whole. Work files have changing names and
        // are reduced to one fixed word to keep the expected calls stable.
        const QString inFolder = file.startsWith(dir_.path()) ? file.mid(dir_.path().size() + 1) : file;
        return inFolder.startsWith(QLatin1String("~zelm")) ? QStringLiteral("<temp>") : inFolder;
    }
    void log(const QString &call) { calls_ << call; }
    void writeEdf(const QString &file, int model)
    {
        // A negative model writes the file without a trailer, which makes a send ask for the model
        // instead of reading it from the file.
        writeFile(file, "0101:1/A\r\n" + (model >= 0 ? orvik::EdfTrailer(model) : std::string()));
    }
    // The message boxes since the last clearScript(), each as "icon|caption|text" with the icon as
    // a number. Caption and text go into one arg() call, so a percent sign inside the caption is
    // not taken for a place marker.
    QStringList messages() const
    {
        QStringList out;
        for (const auto &r : DialogService::requests())
            if (r.kind == DialogService::Kind::Message)
                out << QStringLiteral("%1|%2|%3").arg(int(r.icon)).arg(r.caption, r.text);
        return out;
    }
    // One entry for each request that is not a message box, in the order shown. Its size therefore
    // tells how many file dialogs a command reached, cancelled ones included.
    QStringList filters() const
    {
        QStringList out;
        for (const auto &r : DialogService::requests())
            if (r.kind != DialogService::Kind::Message)
                out << r.filter;
        return out;
    }

    // Calls in the order made, arguments included. The list grows until a test clears it, so a
    // test with several steps either clears it between them or compares the whole sequence at the
    // end.
    QStringList calls_;
    QStringList sent_;
    QStringList bmpLists_;
    // Both queues are emptied from the front, and an empty one stands for 0: a cancelled question
    // for models_, success for results_.
    std::deque<int> models_, results_;
    int modelQuestions_ = 0;
};

TEST_F(CommTest, GetEdfFinishesTheFileAndDropsItsLayoutFilesOnlyAfterSuccess)
{
    orvik::TMainForm &f = start();
    QDir().mkpath(path(QStringLiteral("in")));
    for (const char *side : {"in/shop.klf", "in/shop.tls"})
        writeFile(QLatin1String(side), "layout");

    // A failed receive: shown, side files kept, folder stored all the same.
    models_ = {150};
    // A result other than 0 makes the receive fail. One entry is enough, as the second receive
    // finds the queue empty and so succeeds.
    results_ = {3};
    DialogService::queueFileName(path(QStringLiteral("in/shop")));
    f.action("AComm_GetEDF")->trigger();
    // The library is given a work file and not the chosen name, so a failed transfer does not
    // write into the chosen file directly.
    EXPECT_EQ(calls_, QStringList{"getPreset 1 150 9999 <temp> orvik.ini"});
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("in/shop.klf"))));
    EXPECT_EQ(ini("SaveDialog", "Comm_Get_Edf"), spath(QStringLiteral("in/")));
    EXPECT_EQ(messages().size(), 1);

    // Success: the trailer of the model, S fields gone, side files deleted.
    calls_.clear();
    models_ = {150};
    DialogService::queueFileName(path(QStringLiteral("in/shop.edf")));
    f.action("AComm_GetEDF")->trigger();
    EXPECT_EQ(calls_, QStringList{"getPreset 1 150 9999 <temp> orvik.ini"});
    // The fake's data with two changes: the S9 field of the PLU line is gone and the trailer of
    // model 150 is added. SX stays, as the 0101 line is not a PLU line.
    EXPECT_EQ(readFile(QStringLiteral("in/shop.edf")), "0101:1/\tSX\r\n9001:P1\t1\r\n" + orvik::EdfTrailer(150));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("in/shop.klf"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("in/shop.tls"))));
    // The work file the data came into goes.
    EXPECT_EQ(QDir(dir_.path()).entryList({QStringLiteral("~zelm*")}, QDir::Files), QStringList());

    // Model 201 is refused before any dialog; a cancelled model or dialog ends quietly.
    calls_.clear();
    // Also forgets the requests recorded so far; without it the counts below would include the
    // message of the failed receive.
    DialogService::clearScript();
    // One answer per turn of the loop: 201 is refused, 0 cancels the question, and 150 goes on to
    // a file dialog that is cancelled because no name is queued. That makes one message and one
    // dialog for three triggers.
    models_ = {201, 0, 150};
    for (int i = 0; i < 3; ++i)
        f.action("AComm_GetEDF")->trigger();  // the third dialog is cancelled
    EXPECT_TRUE(calls_.isEmpty());
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0], QStringLiteral("%1|Orvik|This function is not available in this ECR.")
                                 .arg(int(QMessageBox::Warning)));
    EXPECT_EQ(filters().size(), 1);
}

// The record kinds a register takes no send of (5123, 7003, 8002 of a large
// register; of a classic one, here the table plan and time zones an older
// classic job holds) never come back from it: a receive over a job keeps the
// job's own lines of them, in their places, and a send names them with their
// counts (with the classic PLU line the fake register gave a large one).
TEST_F(CommTest, GetEdfKeepsAndSendEdfNamesTheRecordsNoSendCarries)
{
    // One register model with the job lines a receive must keep and the text the status panel must
    // show after a send. The counts in notSent follow from the lines: two 5123 lines give "(2
    // lines)", one 7003 line "(1 line)".
    struct Case {
        int model;
        std::string kept;   // the job's lines of the kinds not carried
        QString notSent;
    };
    const Case cases[] = {
        {203, "5123:1/T1\r\n5123:2/T2\r\n7003:1/NRPLU\r\n8002:1/NGB\r\n",
         QStringLiteral("5123 Table Plan (touch screen layout) (2 lines), 7003 R.PLU (Recyclable PLU) (1 line), "
                        "8002 Group-B (1 line), 9001 PLU (1 line)")},
        {150, "0612:1/T1\tS0\tG0\r\n0612:2/T0\tS0\tG0\r\n0708:1/0830\r\n",
         QStringLiteral("0612 Table Plan (table list) (2 lines), 0708 Hourly Report Time Zone (1 line)")},
    };
    orvik::TMainForm &f = start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        calls_.clear();
        // The 0101 line marked OLD is of a kind the register does send, so the receive must
        // replace it, while the kept lines stay between it and the PLU line that comes in.
        writeFile(QStringLiteral("shop.edf"), "0101:1/OLD\r\n" + c.kept + orvik::EdfTrailer(c.model));
        models_ = {c.model};
        DialogService::queueFileName(path(QStringLiteral("shop.edf")));
        f.action("AComm_GetEDF")->trigger();
        EXPECT_EQ(calls_, QStringList{QStringLiteral("getPreset 1 %1 9999 <temp> orvik.ini").arg(c.model)});
        EXPECT_EQ(readFile(QStringLiteral("shop.edf")),
                  "0101:1/\tSX\r\n" + c.kept + "9001:P1\t1\r\n" + orvik::EdfTrailer(c.model));

        DialogService::queueFileName(path(QStringLiteral("shop.edf")));
        f.action("AComm_SendEDFAll")->trigger();
        // Only the last call is compared, since calls_ still holds the receive made just before on
        // the same file.
        EXPECT_EQ(calls_.last(), QStringLiteral("putPreset 1 %1 shop.edf orvik.ini").arg(c.model));
        EXPECT_EQ(f.statusPanel(2)->text(),
                  QStringLiteral("Preset data sent. Not sent, as this register takes no such records: ") + c.notSent
                      + QStringLiteral("."));
    }
}

TEST_F(CommTest, SendEdfAllSendsTheJobsPendingDataFirstOnlyForTheJobItself)
{
    orvik::TMainForm &f = start();
    // The three files cover the ways a model is found: job.edf and other.edf carry different
    // models in their trailers, bare.edf has none and needs the question.
    writeEdf(QStringLiteral("job.edf"), 150);
    writeEdf(QStringLiteral("other.edf"), 160);
    writeEdf(QStringLiteral("bare.edf"), -1);
    // Pending data lies beside both files, so the test can tell whether the send goes by the open
    // job or simply by a .sed file next to the chosen EDF.
    writeFile(QStringLiteral("job.sed"), "0101:1/B\r\n");
    writeFile(QStringLiteral("other.sed"), "0101:1/C\r\n");
    fakeJob(QStringLiteral("job.edf"), 150);
    writeFile(QStringLiteral("job.pnt"), "[Ports]\r\nPCServer=0\r\n");

    struct Case {
        const char *file;
        std::vector<int> models;  // answers of the model question
        QStringList expected;
    };
    // The order of the cases matters for the job's own file: its pending data goes out first and
    // is then deleted. The two files with a trailer have no model scripted, so a question there
    // would be answered 0 and the expected call would be missing.
    const std::vector<Case> cases = {
        {"other.edf", {}, {"putPreset 1 160 other.edf job.pnt"}},
        {"job.edf", {}, {"putPreset 1 150 job.sed job.pnt", "putPreset 1 150 job.edf job.pnt"}},
        {"bare.edf", {170}, {"putPreset 1 170 bare.edf job.pnt"}},
        {"bare.edf", {0}, {}},    // the question cancelled: nothing sent, nothing shown
        {"bare.edf", {201}, {}},  // refused
    };
    for (const Case &c : cases) {
        calls_.clear();
        DialogService::clearScript();
        models_.assign(c.models.begin(), c.models.end());
        DialogService::queueFileName(path(QLatin1String(c.file)));
        f.action("AComm_SendEDFAll")->trigger();
        EXPECT_EQ(calls_, c.expected) << c.file;
        // A cancelled question ends without a message; only the refused model 201 shows one.
        EXPECT_EQ(messages().size(), c.models == std::vector<int>{201} ? 1 : 0) << c.file;
    }
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("job.sed"))));   // sent and deleted
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("other.sed"))));  // not this job's
    // Models 160 and 170 were used for single transfers above, and neither may leak into the open
    // job's state.
    EXPECT_EQ(orvik::jobState().ModelCode, 150);                    // the job's model unchanged
    // With a job open, the folder is remembered in that job's settings file and not in the
    // program's own.
    EXPECT_EQ(common::IniRead("OpenDialog", "Comm_Send_Edf", "", path(QStringLiteral("job.pnt"))),
              spath(QString()) );
}

TEST_F(CommTest, RamImageOutBackAndConverted)
{
    orvik::TMainForm &f = start();
    models_ = {150};
    DialogService::queueFileName(path(QStringLiteral("ram")));
    f.action("AComm_GetRAM")->trigger();
    EXPECT_EQ(readFile(QStringLiteral("ram.hex")), ":00000001FF\r\n" + orvik::EdfTrailer(150));

    // No model is scripted from here on. The 150 in the expected send call must come from the
    // trailer that the receive put on ram.hex.
    DialogService::queueFileName(path(QStringLiteral("ram.hex")));
    f.action("AComm_SendRAM")->trigger();

    // The trailer of model 250 is what gets this image refused; its content does not reach the
    // conversion call.
    writeFile(QStringLiteral("big.hex"), ":00\r\n" + orvik::EdfTrailer(250));
    writeFile(QStringLiteral("conv.klf"), "layout");
    DialogService::queueFileName(path(QStringLiteral("big.hex")));
    f.action("AComm_CvtRamToEdf")->trigger();  // refused: no save dialog
    // Two names are needed for a conversion: the image for the open dialog first, then the target
    // for the save dialog. The target has no extension, and the program completes it to conv.edf.
    DialogService::queueFileName(path(QStringLiteral("ram.hex")));
    DialogService::queueFileName(path(QStringLiteral("conv")));
    f.action("AComm_CvtRamToEdf")->trigger();

    EXPECT_EQ(calls_, (QStringList{"getRamData 1 150 <temp> orvik.ini", "putRamData 1 150 ram.hex orvik.ini",
                                   "convertHexPreset 150 ram.hex <temp> orvik.ini"}));
    EXPECT_EQ(readFile(QStringLiteral("conv.edf")), "0101:1/X\r\n" + orvik::EdfTrailer(150));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("conv.klf"))));
    // The single message belongs to the refused big.hex; the transfers that worked show none.
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith(QString::number(int(QMessageBox::Critical)) + QLatin1Char('|')));
    for (const char *key : {"Comm_Get_Hex"})
        EXPECT_EQ(ini("SaveDialog", key), spath(QString()));
    EXPECT_EQ(ini("OpenDialog", "Comm_Cvt_RamToEdf"), spath(QString()));
    EXPECT_EQ(ini("SaveDialog", "Comm_Cvt_RamToEdf"), spath(QString()));
    EXPECT_EQ(filters()[0], QStringLiteral("ECR RAM Data File(*.HEX)|*.hex"));
}

TEST_F(CommTest, BitmapsGoToThePcServerWithRetries)
{
    orvik::TMainForm &f = start();
    // The mixed names test the selection by extension: a.bmp and b.BMP must both be listed
    // whatever their case, and c.jpg must be left out although it was chosen.
    for (const char *b : {"a.bmp", "b.BMP", "c.jpg"})
        writeFile(QLatin1String(b), "BM");
    const QStringList chosen{path(QStringLiteral("a.bmp")), path(QStringLiteral("b.BMP")), path(QStringLiteral("c.jpg"))};

    // PC server off: the warning, no dialog.
    f.action("AComm_SendSelectBmp")->trigger();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].contains(QLatin1String("|WARNING|\"Place BMP files\" is not available.  Check")));
    EXPECT_TRUE(filters().isEmpty());

    // The rest of the test needs the server switched on; the setting is read from the program's
    // ini as no job is open.
    common::IniWriteString("Ports", "PCServer", "1", path(QStringLiteral("orvik.ini")));
    struct Case {
        std::vector<int> results;
        std::vector<QMessageBox::StandardButton> answers;  // Are you sure, then error box and retry by turns
        int transfers;
    };
    // Results 5 and 5 give two transfers: Yes starts the first, Ok closes its error box, Yes tries
    // again, Ok closes the second box and No ends it. Result 2 is not tried again, even with
    // another Yes queued, so one transfer is made. No to the first question makes none.
    for (const Case &c : {Case{{0}, {QMessageBox::Yes}, 1}, Case{{5, 5}, {QMessageBox::Yes, QMessageBox::Ok, QMessageBox::Yes, QMessageBox::Ok, QMessageBox::No}, 2},
                          Case{{2}, {QMessageBox::Yes, QMessageBox::Ok, QMessageBox::Yes}, 1}, Case{{}, {QMessageBox::No}, 0}}) {
        calls_.clear();
        bmpLists_.clear();
        DialogService::clearScript();
        results_.assign(c.results.begin(), c.results.end());
        for (auto a : c.answers)
            DialogService::queueButton(a);
        DialogService::queueFileNames(chosen);
        f.action("AComm_SendSelectBmp")->trigger();
        EXPECT_EQ(calls_.size(), c.transfers);
        // The question before the transfer bears the program's caption.
        for (const auto &r : DialogService::requests())
            if (r.text == QLatin1String("Are you sure ?")) {
                EXPECT_EQ(r.caption, common::ui::ErrorBoxCaption());
            }
        // Each attempt must get the same list, one full path per line with CR LF after the last
        // one too. Without a transfer the loop has nothing to check.
        for (const QString &list : bmpLists_)
            EXPECT_EQ(list, path(QStringLiteral("a.bmp")) + QStringLiteral("\r\n") + path(QStringLiteral("b.BMP")) +
                                QStringLiteral("\r\n"));
        if (!calls_.isEmpty()) {
            EXPECT_EQ(calls_[0], QStringLiteral("putBmpFile orvik.ini 0 0"));
        }
        // The list file and other work files must be gone after each outcome: success, given up,
        // failed without retry, or declined.
        EXPECT_TRUE(QDir(dir_.path()).entryList({QStringLiteral("*.seb"), QStringLiteral("~zelm*")}).isEmpty());
    }
}

TEST_F(CommTest, DateTimeFlashAndNetworkEntries)
{
    orvik::TMainForm &f = start();
    const QString prog = path(QStringLiteral("orvik.ini"));
    writeFile(QStringLiteral("fw.s24"), "S0");

    // Date and time with no job: [Ports] FTP "1" takes the FTP road of model 200.
    common::IniWriteString("Ports", "FTP", "1", prog);
    f.action("AComm_SetTimeDate")->trigger();
    common::IniWriteString("Ports", "FTP", "0", prog);
    f.action("AComm_SetTimeDate")->trigger();
    // With no job there is no model to pass, so the plain road gets 0, while the FTP setting alone
    // turns that into 200.
    EXPECT_EQ(calls_, (QStringList{"setDateTime 1 200 orvik.ini", "setDateTime 1 0 orvik.ini"}));

    // The flash dialog offers PRB files when FTP, or else PCServer, reads "1".
    struct Case {
        const char *ftp, *pcServer;
        bool prb;
    };
    // The case with both settings off comes last on purpose: it leaves the ini that way, and the
    // steps after the loop rely on it to be offered the .s24 filter and not the PRB one.
    for (const Case &c : {Case{"0", "1", true}, Case{"1", "0", true}, Case{"0", "0", false}}) {
        DialogService::clearScript();
        common::IniWriteString("Ports", "FTP", c.ftp, prog);
        common::IniWriteString("Ports", "PCServer", c.pcServer, prog);
        f.action("AComm_FlashRomUpdate")->trigger();  // cancelled
        // The script is cleared in each turn, so the one filter here belongs to the dialog just
        // cancelled.
        ASSERT_EQ(filters().size(), 1);
        EXPECT_EQ(filters()[0].startsWith(QLatin1String("ECR PRB Flash ROM Data File(*.prb)")), c.prb) << c.ftp << c.pcServer;
    }
    calls_.clear();
    DialogService::clearScript();
    DialogService::queueFileName(path(QStringLiteral("fw.s24")));
    f.action("AComm_FlashRomUpdate")->trigger();
    DialogService::queueFileName(path(QStringLiteral("fw.s24")));
    f.action("AComm_PrbFlashRomUpdate")->trigger();
    // Index 1 is the dialog of the PRB entry, which offers .s24 files as well; index 0 is that of
    // the plain flash update.
    EXPECT_EQ(filters()[1], QStringLiteral("ECR Flash ROM Data File(*.s24)|*.s24"));
    for (const char *n : {"ALoc_CommSet", "ALoc_TerminalAdrs", "ALoc_Modem", "ALoc_Option"})
        f.action(QLatin1String(n))->trigger();
    // The whole run since the loop is compared at once, so the order counts too. Both flash
    // entries get the same file but must end in different library calls, and the port setting gets
    // model 0 without a job.
    EXPECT_EQ(calls_, (QStringList{"putFlashRom 1 fw.s24 orvik.ini", "prbFlashRom 1 fw.s24 orvik.ini",
                                   "setCommPort orvik.ini 0", "setID orvik.ini", "setModem orvik.ini",
                                   "setOption orvik.ini"}));
    EXPECT_EQ(ini("OpenDialog", "Comm_FlashRom"), spath(QString()));
    EXPECT_EQ(ini("OpenDialog", "Comm_PrbFlashRom"), spath(QString()));
}

TEST_F(CommTest, AMissingRememberedFolderFallsBackToTheDefaultDirectory)
{
    orvik::TMainForm &f = start();
    // The folder is never created, so the remembered entry points nowhere when the dialog opens.
    common::IniWriteString("OpenDialog", "Comm_Send_Hex", spath(QStringLiteral("gone/")), path(QStringLiteral("orvik.ini")));
    f.action("AComm_SendRAM")->trigger();  // cancelled: nothing stored
    ASSERT_EQ(DialogService::requests().size(), 1u);
    // For a file dialog the request's text holds the folder it starts in, which is how the
    // fallback can be seen.
    EXPECT_EQ(QFile::encodeName(DialogService::requests()[0].text).toStdString(), orvik::jobState().DefaultDir);
    EXPECT_EQ(ini("OpenDialog", "Comm_Send_Hex"), spath(QStringLiteral("gone/")));
}

// Send ECR Preset Data's file dialogs (All, the partial sends, Customize)
// start in the open job's folder while no send folder is remembered, and in
// the remembered one afterwards; the other dialogs keep the default directory.
TEST_F(CommTest, SendDialogsStartInTheJobsFolderUntilOneIsRemembered)
{
    orvik::TMainForm &f = start();
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("shop")));
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("other")));
    writeEdf(QStringLiteral("shop/job.edf"), 150);
    writeFile(QStringLiteral("other/x.edf"), "8001:1/FOOD\r\n" + orvik::EdfTrailer(150));
    fakeJob(QStringLiteral("shop/job.edf"), 150);
    // Guards the test itself: were the default directory the job's folder, the comparisons below
    // could not tell the two apart.
    ASSERT_NE(orvik::jobState().DefaultDir, spath(QStringLiteral("shop/")));
    // The start folder of the dialog of action, cancelled (or answered with file).
    const auto startOf = [&](const char *action, const QString &file = QString()) {
        // Clearing first makes front() the request of this action. With no file queued the dialog
        // counts as cancelled, so asking for a start folder does not change the remembered one.
        DialogService::clearScript();
        if (!file.isEmpty())
            DialogService::queueFileName(path(file));
        f.action(QLatin1String(action))->trigger();
        const auto &r = DialogService::requests();
        return r.empty() ? std::string("(no dialog)") : QFile::encodeName(r.front().text).toStdString();
    };
    for (const char *action : {"AComm_SendEDFAll", "AComm_SendEdfPLU", "AComm_SendEdfClerk", "AComm_SendEdfGroup",
                               "AComm_SendEdfRate", "AComm_SendEdfCustomize"})
        EXPECT_EQ(startOf(action), spath(QStringLiteral("shop/"))) << action;
    EXPECT_EQ(startOf("AComm_SendRAM"), orvik::jobState().DefaultDir);

    // A group send of the other folder's job: the partial sends start there
    // from now on, All and Customize still in the job's folder.
    startOf("AComm_SendEdfGroup", QStringLiteral("other/x.edf"));
    // Exactly one call also proves that none of the dialogs cancelled above sent anything. The
    // settings are still those of the open job, although the EDF comes from another folder.
    EXPECT_EQ(calls_, QStringList{"putPreset 1 150 <temp> shop/job.pnt"});
    // The PLU send starts where the group send left off, as the partial sends share one remembered
    // folder; All and Customize do not use it.
    EXPECT_EQ(startOf("AComm_SendEdfPLU"), spath(QStringLiteral("other/")));
    EXPECT_EQ(startOf("AComm_SendEDFAll"), spath(QStringLiteral("shop/")));
    EXPECT_EQ(startOf("AComm_SendEdfCustomize"), spath(QStringLiteral("shop/")));
    // A remembered folder since deleted gives the job's folder again.
    ASSERT_TRUE(QDir(path(QStringLiteral("other"))).removeRecursively());
    EXPECT_EQ(startOf("AComm_SendEdfRate"), spath(QStringLiteral("shop/")));
}

TEST_F(CommTest, PartialSendsTakeTheirLinesOfTheChosenEdf)
{
    orvik::TMainForm &f = start();
    // The PLU lines stand apart and in reverse order, Pb before Pa, to show that the send sorts
    // them. The 0101 and 6001 lines belong to none of the four sends and must not appear in one.
    writeFile(QStringLiteral("shop.edf"), "0101:1/F\r\n9001:Pb\tNb\r\n0601:1/5\r\n7001:1/ANNA\r\n6001:C1\tX\r\n"
                                          "8001:1/FOOD\r\n9001:Pa\tNa\r\n" + orvik::EdfTrailer(150));
    struct Case {
        const char *action;
        QString sent;
    };
    for (const Case &c : {Case{"AComm_SendEdfPLU", "9001:Pa\tNa\r\n9001:Pb\tNb\r\n"},
                          Case{"AComm_SendEdfClerk", "7001:1/ANNA\r\n"}, Case{"AComm_SendEdfGroup", "8001:1/FOOD\r\n"},
                          Case{"AComm_SendEdfRate", "0601:1/5\r\n"}}) {
        calls_.clear();
        sent_.clear();
        DialogService::queueFileName(path(QStringLiteral("shop.edf")));
        f.action(QLatin1String(c.action))->trigger();
        EXPECT_EQ(calls_, QStringList{"putPreset 1 150 <temp> orvik.ini"}) << c.action;
        EXPECT_EQ(sent_, QStringList{c.sent}) << c.action;
        // The selection is filled for the one transfer and must be empty again afterwards, or a
        // later send could carry lines of this one.
        EXPECT_TRUE(f.comm()->Selection().empty()) << c.action;
    }
    EXPECT_TRUE(QDir(dir_.path()).entryList({QStringLiteral("~zelm*")}).isEmpty());
    EXPECT_EQ(ini("OpenDialog", "Send_Sel_Edf"), spath(QString()));

    // A cancelled dialog sends nothing and leaves no selection.
    calls_.clear();
    f.action("AComm_SendEdfPLU")->trigger();
    EXPECT_TRUE(calls_.isEmpty());
    EXPECT_TRUE(f.comm()->Selection().empty());

    // Without trailer the model is asked; cancelled, the file error is shown.
    writeFile(QStringLiteral("bare.edf"), "9001:Pa\tNa\r\n");
    // No model is queued, so the question for the missing trailer is answered 0. Unlike the send
    // of the whole file, which ends silently then, a partial send shows one message.
    DialogService::clearScript();
    DialogService::queueFileName(path(QStringLiteral("bare.edf")));
    f.action("AComm_SendEdfPLU")->trigger();
    EXPECT_TRUE(calls_.isEmpty());
    EXPECT_EQ(messages().size(), 1);
}

TEST_F(CommTest, CustomizeOffersTheModelsCategoriesAndSendsTheTickedOnes)
{
    orvik::TMainForm &f = start();
    // Model 150 has no clerk records, model 160 has.
    writeFile(QStringLiteral("M150.PAM"), "#0101,0,0,20,50,N16_0:\r\n#5107,0,0,20,50,N16_0:\r\n#9001,0,0,20,50,N16_0:\r\n");
    writeFile(QStringLiteral("M160.PAM"), "#7001,0,0,20,50,N16_0:\r\n#9001,0,0,20,50,N16_0:\r\n");
    // Both files hold the same records, a clerk line included, and differ only in the trailer.
    // What is offered can thus depend only on the model's parameter file.
    writeFile(QStringLiteral("a.edf"), "0101:1/F\r\n9001:Pb\tNb\r\n7001:1/ANNA\r\n" + orvik::EdfTrailer(150));
    writeFile(QStringLiteral("b.edf"), "0101:1/F\r\n9001:Pb\tNb\r\n7001:1/ANNA\r\n" + orvik::EdfTrailer(160));

    QStringList offered;
    // Runs the customize entry on one file: notes the categories offered, ticks those named in
    // tick, then accepts or cancels the dialog. offered is cleared first and describes the latest
    // run.
    auto customize = [&](const QString &edf, bool ok, const QStringList &tick) {
        offered.clear();
        DialogService::queueFileName(path(edf));
        withDialog("SendEdfCustomizeForm", [&] { f.action("AComm_SendEdfCustomize")->trigger(); }, [&](QDialog *dlg) {
            auto *form = qobject_cast<orvik::TSendEdfCustomizeForm *>(dlg);
            ASSERT_NE(form, nullptr);
            QListWidget *list = form->CheckListBox1();
            for (int i = 0; i < list->count(); ++i) {
                offered << list->item(i)->text();
                if (tick.contains(list->item(i)->text()))
                    list->item(i)->setCheckState(Qt::Checked);
            }
            if (ok)
                form->OkBtnClick();
            else
                form->reject();
        });
    };
    customize(QStringLiteral("a.edf"), false, {});
    EXPECT_FALSE(offered.contains(QStringLiteral("Clerk/Cashier")));
    EXPECT_TRUE(offered.contains(QStringLiteral("System Function Flag")));
    // The parameter file of model 150 has three records, 0101, 5107 and 9001, and each gives one
    // category.
    EXPECT_EQ(offered.size(), 3);
    EXPECT_TRUE(calls_.isEmpty());  // cancelled: nothing sent
    EXPECT_TRUE(f.comm()->Selection().empty());

    customize(QStringLiteral("b.edf"), true, {QStringLiteral("Clerk/Cashier")});
    EXPECT_TRUE(offered.contains(QStringLiteral("Clerk/Cashier")));
    EXPECT_EQ(calls_, QStringList{"putPreset 1 160 <temp> orvik.ini"});
    // Just the ticked category is sent; the 0101 and PLU lines of the same file stay behind.
    EXPECT_EQ(sent_, QStringList{"7001:1/ANNA\r\n"});
    EXPECT_TRUE(f.comm()->Selection().empty());
    EXPECT_EQ(ini("OpenDialog", "Comm_SendEdfCustomize"), spath(QString()));

    // Model 201 is refused with the error box.
    writeFile(QStringLiteral("c.edf"), "0101:1/F\r\n" + orvik::EdfTrailer(201));
    calls_.clear();
    DialogService::clearScript();
    DialogService::queueFileName(path(QStringLiteral("c.edf")));
    f.action("AComm_SendEdfCustomize")->trigger();
    EXPECT_TRUE(calls_.isEmpty());
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].startsWith(QString::number(int(QMessageBox::Critical))));
}

TEST_F(CommTest, UpdateEdfCopiesMergesAndKeepsTheOriginal)
{
    orvik::TMainForm &f = start();
    const std::string source = "0101:1/A1\r\n0405:1/NQ\tF1\r\n0405:2/NR\tF2\r\n" + orvik::EdfTrailer(150);
    writeFile(QStringLiteral("src.edf"), source);
    // The first field differs from the source (A0, not A1), so the test would notice if an update
    // to the same model took anything from this file.
    writeFile(QStringLiteral("init150.edf"), "0101:1/A0\r\n" + orvik::EdfTrailer(150));
    // The target model's defaults: a second field on 0101, a longer name on 0405 and a record 0999
    // that the source lacks. Each shows one rule of the merge.
    writeFile(QStringLiteral("init160.edf"), "0101:1/A0\tB0\r\n0405:1/N``\tF0\r\n0999:1/END\r\n" + orvik::EdfTrailer(160));
    // Queues the source name, then the output name, as the command asks for them in that order.
    // The script is cleared first, so messages() afterwards tells about the latest run alone.
    auto run = [&](const QString &out, int model) {
        DialogService::clearScript();
        DialogService::queueFileName(path(QStringLiteral("src.edf")));
        DialogService::queueFileName(path(out));
        models_ = {model};
        f.action("AComm_UpdateEdf")->trigger();
    };

    // The same model: a byte copy, and the original kept as ".~oe".
    run(QStringLiteral("same.edf"), 150);
    EXPECT_EQ(readFile(QStringLiteral("same.edf")), source);
    EXPECT_EQ(readFile(QStringLiteral("src.~oe")), source);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0], QStringLiteral("%1|same.edf|Update EDF was completed.").arg(int(QMessageBox::Warning)));
    EXPECT_EQ(ini("SaveDialog", "File_Cvt_Edf"), spath(QString()));

    // Another model over the source's own name: merged, the original in ".~oe".
    QFile::remove(path(QStringLiteral("src.~oe")));
    run(QStringLiteral("src.edf"), 160);
    // Source values win and the defaults fill the gaps: A1 stays and B0 is added, NQ laid over N``
    // leaves NQ`, and 0999 is taken over whole. Record 0405:2 has no counterpart in the defaults
    // and is kept as it was.
    EXPECT_EQ(readFile(QStringLiteral("src.edf")),
              "0101:1/A1\tB0\r\n0405:1/NQ`\tF1\r\n0405:2/NR\tF2\r\n0999:1/END\r\n" + orvik::EdfTrailer(160));
    EXPECT_EQ(readFile(QStringLiteral("src.~oe")), source);

    // Models that do not match (a record code that is not a number): error 50, nothing written.
    writeFile(QStringLiteral("src.edf"), "0101:1/A1\r\nx1:1/A1\r\n" + orvik::EdfTrailer(150));
    writeFile(QStringLiteral("init161.edf"), "x1:1/A0\tB0\r\n0101:1/A0\r\n" + orvik::EdfTrailer(161));
    // Removes the backup of the run before, so that finding none afterwards shows the failed run
    // wrote none.
    QFile::remove(path(QStringLiteral("src.~oe")));
    run(QStringLiteral("bad.edf"), 161);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("bad.edf"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("src.~oe"))));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].contains(QLatin1String("Model or type is not matched")));

    // A backup that cannot be written: nothing is replaced, the original stays.
    writeFile(QStringLiteral("src.edf"), source);
    // A folder with something in it takes the backup's name, so no file can be written there.
    QDir().mkpath(path(QStringLiteral("src.~oe/keep")));
    run(QStringLiteral("src.edf"), 160);
    EXPECT_EQ(readFile(QStringLiteral("src.edf")), source);
    // The plain copy to another name is held back too: without a backup no output appears, even
    // where the source would not be overwritten.
    run(QStringLiteral("other.edf"), 150);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("other.edf"))));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_FALSE(messages()[0].contains(QLatin1String("completed")));
}

} // namespace
} // namespace apptest
