// Sends of the Communications menu that stop, on the simulated register: the
// link window's Abort clicked at every moment of the command (as the first
// window shows, in the middle of a list, in the pause between the transfers,
// as a transfer's window closes), a register that does not answer or is busy,
// a job the conversion refuses. Each ends with one box, which names what was
// not sent and says the register may hold part of the data whenever some went;
// after an Abort nothing more reaches the register.
#include "registerline.h"

#include "../common/tillsite.h"

#include "app/job/editorbase.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QToolButton>

namespace apptest {
namespace {

const QString kPartial = QStringLiteral("The register may now hold part of the data sent. A complete send puts it right.");

// The link windows of a command as they show, and Abort clicked in one of them
// when the moment has come.
class AbortClicker : public QObject {
public:
    explicit AbortClicker(std::function<bool(QWidget *window, bool firstWindow)> when) : when_(std::move(when))
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (clicks > 0 || w->objectName() != QLatin1String("TComDiag") || !w->isVisible())
                    continue;
                if (!first_)
                    first_ = w;
                if (!when_(w, w == first_))
                    continue;
                click(w);
            }
        });
        timer_.start();
    }
    // The click as soon as the first link window shows, ahead of what it does next.
    void onFirstShow()
    {
        atShow_ = true;
        qApp->installEventFilter(this);
    }
    ~AbortClicker() override { qApp->removeEventFilter(this); }

    int clicks = 0;
    std::function<void()> clicked;  // called at the click

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        auto *w = qobject_cast<QWidget *>(o);
        if (atShow_ && clicks == 0 && e->type() == QEvent::Show && w && w->objectName() == QLatin1String("TComDiag")) {
            QPointer<QWidget> window = w;
            ++clicks;
            if (clicked)
                clicked();
            QTimer::singleShot(0, w, [window] {
                if (window)
                    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("AbtBtn")), Qt::LeftButton);
            });
        }
        return false;
    }

private:
    void click(QWidget *w)
    {
        ++clicks;
        if (clicked)
            clicked();
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("AbtBtn")), Qt::LeftButton);
    }
    std::function<bool(QWidget *, bool)> when_;
    QPointer<QWidget> first_;
    bool atShow_ = false;
    QTimer timer_;
};

class SendStop : public RegisterLine {
protected:
    // The register's sessions that have ended (its end frame came).
    int sessionsEnded() const { return int(sim_->log().count(QStringLiteral("EV end of session"))); }
    // The transmissions the register got since its last session ended.
    int framesThisSession() const
    {
        int n = 0;
        for (const QString &line : sim_->log()) {
            if (line == QLatin1String("EV end of session"))
                n = 0;
            else if (line.startsWith(QLatin1String("RX")))
                ++n;
        }
        return n;
    }
    // The frames the register got from the index on that carry data (the end
    // frame that closes a session does not).
    qsizetype dataFramesFrom(qsizetype from) const
    {
        const QByteArrayList frames = sim_->received();
        qsizetype n = 0;
        for (qsizetype i = std::max<qsizetype>(from, 0); i < frames.size(); ++i) {
            const QByteArray &frame = frames[i];
            const bool end = frame == "\x04" || (frame.startsWith('\x02') && frame.size() <= 6 && frame.indexOf('\x04') == 3);
            n += end ? 0 : 1;
        }
        return n;
    }
};

// Every way a send of one register can stop, on every command that sends the
// job's data: Send ECR Preset Data > All of the open job (without and with
// edits saved but not yet sent), All of another job file, > PLU. One box ends
// the command; it adds the partial-send sentence whenever data went before the
// stop; after an Abort the register gets no data frame; the status bar never
// says the data were sent.
TEST_F(SendStop, EverySendThatStopsEndsWithOneBoxThatSaysWhatWent)
{
    enum class Path { All, AllPending, Other, Plu, EditorSend };
    enum class Stop { AbortAtShow, AbortMidList, AbortBetween, AbortAsClosing, TimeOut, Busy, Refused };
    struct Case {
        Path path;
        Stop stop;
    };
    const char *pathNames[] = {"All of the open job", "All with pending edits", "All of another file", "PLU",
                               "the clerk window's Send"};
    const char *stopNames[] = {"Abort as the window shows", "Abort in the list", "Abort between the transfers",
                               "Abort as a window closes", "time-out", "busy", "a refused conversion"};
    std::vector<Case> cases;
    for (Path p : {Path::All, Path::AllPending, Path::Other, Path::Plu, Path::EditorSend})
        for (Stop s : {Stop::AbortAtShow, Stop::AbortMidList, Stop::AbortBetween, Stop::AbortAsClosing, Stop::Busy,
                       Stop::Refused})
            cases.push_back({p, s});
    // A register that does not answer costs its time-outs: the two commands of the open job.
    cases.push_back({Path::All, Stop::TimeOut});
    cases.push_back({Path::AllPending, Stop::TimeOut});

    // What a screen reader finds of the windows the sends show: every one has a name.
    QSet<QString> named;
    QStringList unnamed;
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || !qobject_cast<QDialog *>(w))
                continue;
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
            const QString name = iface ? iface->text(QAccessible::Name) : QString();
            if (name.trimmed().size() < 2)
                unnamed << w->objectName() + QStringLiteral(": \"") + name + QLatin1Char('"');
            else
                named << w->objectName() + QStringLiteral(": ") + name;
        }
    });
    reader.start(2);

    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(pathNames[int(c.path)]) + ", " + stopNames[int(c.stop)]);
        if (form_ && form_->jobs()->JobOpen()) {
            BoxAnswers no({QMessageBox::No, QMessageBox::No, QMessageBox::No});
            form_->jobs()->AFile_CloseExecute();
        }
        sim_.reset();
        for (const char *name : {"S.EDF", "S.sed", "O.EDF"})
            QFile::remove(path(QLatin1String(name)));
        QStringList faults{QStringLiteral("--answer-delay"), QStringLiteral("20")};
        if (c.stop == Stop::TimeOut)
            faults = QStringList{QStringLiteral("--fault"), QStringLiteral("silence@1-")};
        else if (c.stop == Stop::Busy)
            faults = QStringList{QStringLiteral("--fault"), QStringLiteral("nak@1-")};
        orvik::TMainForm *f = openOnRegister("ORV101.EDF", "morv", faults);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        const QString sent = c.path == Path::Other ? QStringLiteral("O.EDF") : QStringLiteral("S.EDF");
        if (c.path == Path::Other)
            writeFile(sent, readFile(QStringLiteral("S.EDF")));
        if (c.path == Path::AllPending || c.path == Path::EditorSend) {
            // Saved edits not yet sent: a clerk's line; for the window's Send, whose
            // send is these edits, PLU lines before it as well.
            std::string pending;
            int plus = c.path == Path::EditorSend ? 20 : 0;
            for (const std::string &line : common::SplitLines(readFile(QStringLiteral("S.EDF"))))
                if (line.rfind("9001:", 0) == 0 && plus > 0) {
                    pending += line + "\r\n";
                    if (--plus == 10 && c.stop == Stop::Refused)
                        pending += "9001:\r\n";
                }
            for (const std::string &line : common::SplitLines(readFile(QStringLiteral("S.EDF"))))
                if (line.rfind("7001:", 0) == 0) {
                    pending += line + "\r\n";
                    break;
                }
            writeFile(QStringLiteral("S.sed"), pending);
        }
        job::EditorBase *window = c.path == Path::EditorSend ? openFromMenu(*f, "AEdit_Clerk") : nullptr;
        if (c.path == Path::EditorSend) {
            ASSERT_NE(window, nullptr);
        }
        const std::string original = readFile(sent);
        if (c.stop == Stop::Refused && c.path != Path::EditorSend) {
            // A PLU line with no data in the middle of the file sent.
            std::string job = readFile(sent);
            const size_t at = job.find("\r\n9001:R000020");
            ASSERT_NE(at, std::string::npos);
            job.insert(at + 2, "9001:\r\n");
            writeFile(sent, job);
        }

        qsizetype framesAtClick = -1;
        // From the end of the register's first session, with or without a window up.
        QElapsedTimer sinceFirstSession;
        QTimer sessionWatch;
        QObject::connect(&sessionWatch, &QTimer::timeout, [&] {
            if (!sinceFirstSession.isValid() && sessionsEnded() >= 1)
                sinceFirstSession.start();
        });
        sessionWatch.start(5);
        AbortClicker abort([&](QWidget *w, bool firstWindow) {
            const bool gauge = w->findChild<QWidget *>(QStringLiteral("Panel2"))->isVisible();
            switch (c.stop) {
            // The enquiry and two data frames of a list went.
            case Stop::AbortMidList: return framesThisSession() >= 3;
            // The pause after a transfer shows its own window, without a gauge,
            // well before the next transfer could begin (the line rests half a
            // second after a transfer, the pause is one and a half).
            case Stop::AbortBetween:
                return !gauge && sinceFirstSession.isValid() && sinceFirstSession.elapsed() < 1500;
            // The first transfer's window after the register's session ended: the port rests.
            case Stop::AbortAsClosing: return firstWindow && sessionsEnded() >= 1;
            default: return false;
            }
        });
        abort.clicked = [&] { framesAtClick = sim_->received().size(); };
        if (c.stop == Stop::AbortAtShow)
            abort.onFirstShow();

        DialogService::setScripted(true);
        DialogService::clearScript();
        DialogService::queueFileName(path(sent));
        if (window)
            QTest::mouseClick(window->findChild<QToolButton *>(QStringLiteral("SendBtn")), Qt::LeftButton);
        else
            f->action(QLatin1String(c.path == Path::Plu ? "AComm_SendEdfPLU" : "AComm_SendEDFAll"))->trigger();
        QStringList boxes;
        for (const DialogService::Request &r : DialogService::requests())
            if (r.kind == DialogService::Kind::Message)
                boxes << r.text;
        DialogService::setScripted(false);

        const bool aborted = c.stop == Stop::AbortAtShow || c.stop == Stop::AbortMidList || c.stop == Stop::AbortBetween
                             || c.stop == Stop::AbortAsClosing;
        // Data went before the stop: within the list, a transfer before the pause, the pending edits.
        const bool partial = c.stop == Stop::AbortMidList || c.stop == Stop::AbortBetween
                             || c.stop == Stop::AbortAsClosing || (c.path == Path::AllPending && c.stop == Stop::Refused);
        const char *first = aborted ? "Communication Abort"
                            : c.stop == Stop::TimeOut ? "ECR Time-Out Error"
                            : c.stop == Stop::Busy    ? "ECR Busy"
                                                      : "ECR Preset Data File Error";
        EXPECT_EQ(boxes.size(), 1) << boxes.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(boxes.value(0).section(QLatin1Char('\n'), 0, 0), QLatin1String(first)) << boxes.value(0).toStdString();
        EXPECT_EQ(boxes.value(0).contains(kPartial), partial) << boxes.value(0).toStdString();
        EXPECT_EQ(f->statusPanel(2)->text(), QString()) << "a send that stopped is not said to be done";
        if (aborted) {
            EXPECT_EQ(abort.clicks, 1);
            // What was on its way has arrived by now.
            QTest::qWait(300);
            EXPECT_LE(dataFramesFrom(framesAtClick), c.stop == Stop::AbortMidList ? 1 : 0) << "data frames after the click";
        }
        if (!partial) {
            EXPECT_TRUE(received().isEmpty()) << received().left(200).toStdString();
        }
        // Pending edits that did not go wait for the next send; those that went are gone.
        const bool pendingFirst = c.path == Path::AllPending || c.path == Path::EditorSend;
        if (pendingFirst && (c.stop == Stop::AbortAtShow || c.stop == Stop::Busy || c.stop == Stop::TimeOut)) {
            EXPECT_TRUE(QFile::exists(path(QStringLiteral("S.sed"))));
        }
        if (pendingFirst && c.stop == Stop::Refused) {
            EXPECT_EQ(QFile::exists(path(QStringLiteral("S.sed"))), c.path == Path::EditorSend);
        }
        // The open job as it was (it is closed as a job a window saved).
        writeFile(sent, original);
    }
    reader.stop();
    unnamed.removeDuplicates();
    EXPECT_EQ(unnamed, QStringList());
    EXPECT_TRUE(named.contains(QStringLiteral("Form1: Send ECR Data"))) << QStringList(named.begin(), named.end()).join(QLatin1Char('|')).toStdString();
}

// Send ECR Preset Data > All of a site open in the main window, on three
// simulated registers: Till Two's job holds a PLU line with no data, which the
// conversion refuses; then, with every job sound, Abort is clicked in the run's
// window once Till One has its data. Each send ends with one box naming the
// registers that got nothing, never with "Preset data sent."; the refused
// register gets nothing, the others their jobs; after Abort no data frame goes.
TEST_F(SendStop, ASiteSendFromTheMenuNamesEveryRegisterThatGotNothing)
{
    std::string init;
    if (!common::ReadFileBytes(QStringLiteral(ORVIK_BIN_DIR "/InitData/ORV150.EDF"), init))
        GTEST_SKIP() << "no sample job in the program folder";
    std::string network;
    int settings = 0;
    for (const std::string &line : common::SplitLines(init))
        if (line.rfind("0101:", 0) == 0 && settings++ < 6)
            network += line + "\r\n";
    const std::string trailer = "\x1a" "0150";
    const auto own = [](int id) { return "0406:1/OWN-REG-" + std::to_string(id) + "\r\n"; };
    // The name as the register keeps it: in its records' hex digits.
    const auto kept = [](int id) { return QByteArray("OWN-REG-" + QByteArray::number(id)).toHex().toUpper(); };
    writeFile(QStringLiteral("south.sgp"), testing_support::TillSiteText({1, 2, 3}).toStdString());
    QDir().mkpath(path(QStringLiteral("south")));
    writeFile(testing_support::TillJobFile(0), network + trailer);
    for (int id = 1; id <= 3; ++id)
        writeFile(testing_support::TillJobFile(id), own(id) + trailer);
    const std::string refused = own(2) + "9001:\r\n9001:P2\tPLU\r\n" + trailer;
    writeFile(testing_support::TillJobFile(2), refused);

    sim_ = std::make_unique<linktest::SimRegister>(
        QStringList{QStringLiteral("--family"), QStringLiteral("morv"), QStringLiteral("--ids"), QStringLiteral("ABC")});
    ASSERT_TRUE(sim_->started());
    qputenv("VARROW_SERIAL_DEVICES", "Com1=" + QFile::encodeName(sim_->ptyPath()));
    orvik::TMainForm &f = startForm();
    ASSERT_EQ(f.jobs()->OpenJob(path(QStringLiteral("south.sgp"))), 0);
    const auto stored = [&](int id) { return sim_->storeFile(QString(QLatin1Char(char('A' + id - 1))) + QStringLiteral("/received.txt")); };

    for (const bool abort : {false, true}) {
        SCOPED_TRACE(abort ? "Abort once Till One has its data" : "Till Two's job refused");
        if (abort)
            writeFile(testing_support::TillJobFile(2), own(2) + trailer);
        const QByteArray before[] = {stored(1), stored(2), stored(3)};
        qsizetype framesAtClick = -1;
        AbortClicker clicker([&](QWidget *, bool) { return abort && stored(1).size() > before[0].size(); });
        clicker.clicked = [&] { framesAtClick = sim_->received().size(); };
        DialogService::setScripted(true);
        DialogService::clearScript();
        f.action(QStringLiteral("AComm_SendEDFAll"))->trigger();
        QStringList boxes;
        for (const DialogService::Request &r : DialogService::requests())
            if (r.kind == DialogService::Kind::Message)
                boxes << r.text;
        DialogService::setScripted(false);

        ASSERT_EQ(boxes.size(), 1) << boxes.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(f.statusPanel(2)->text(), QString()) << "a send that stopped is not said to be done";
        if (!abort) {
            EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("ECR Preset Data File Error"))) << boxes[0].toStdString();
            EXPECT_TRUE(boxes[0].endsWith(
                QStringLiteral("Register \"Till Two\" (network ID 8, register ID 2) failed with error 37.")))
                << boxes[0].toStdString();
            EXPECT_TRUE(stored(1).contains(kept(1)));
            EXPECT_TRUE(stored(3).contains(kept(3)));
            EXPECT_FALSE(stored(1).contains(kept(3)));
            EXPECT_TRUE(stored(2).isEmpty()) << stored(2).constData();
        } else {
            EXPECT_EQ(clicker.clicks, 1);
            EXPECT_EQ(boxes[0].section(QLatin1Char('\n'), 0, 0), QStringLiteral("Communication Abort"));
            EXPECT_TRUE(boxes[0].contains(QStringLiteral("Register \"Till Three\" (network ID 8, register ID 3) was not "
                                                         "sent: the send was stopped first.")))
                << boxes[0].toStdString();
            QTest::qWait(300);
            EXPECT_LE(dataFramesFrom(framesAtClick), 1) << "data frames after the click";
            EXPECT_EQ(stored(3), before[2]) << "Till Three got nothing";
        }
    }
}

}  // namespace
}  // namespace apptest
