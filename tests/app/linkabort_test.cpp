// Register jobs of the Communications menu stopped with the link window's
// Abort, through a modem and on the direct line, each followed at once by a
// command the user starts from the tool bar, which must run and report on its
// own.
#include "registerline.h"

#include "common/texttable.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>

namespace apptest {
namespace {

// Clicks the link window's Abort once when ready() holds while it shows.
class AbortWhen {
public:
    explicit AbortWhen(std::function<bool()> ready) : ready_(std::move(ready))
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (clicked || w->objectName() != QLatin1String("TComDiag") || !w->isVisible() || !ready_())
                    continue;
                if (auto *b = w->findChild<QPushButton *>(QStringLiteral("AbtBtn"))) {
                    clicked = true;
                    QTest::mouseClick(b, Qt::LeftButton);
                }
            }
        });
        timer_.start();
    }
    bool clicked = false;

private:
    std::function<bool()> ready_;
    QTimer timer_;
};

bool linkWindowShows()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("TComDiag") && w->isVisible())
            return true;
    return false;
}

// The user who, once the window of the stopped job is gone and nothing else
// asks for an answer, clicks the tool bar button at once, and again while
// nothing seems to happen, until done() holds.
class ClickWhenIdle {
public:
    ClickWhenIdle(QToolButton *button, std::function<bool()> after, std::function<bool()> done)
        : button_(button), after_(std::move(after)), done_(std::move(done))
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (done_() || !after_() || linkWindowShows() || QApplication::activeModalWidget()
                || (clicks > 0 && last_.elapsed() < 200))
                return;
            ++clicks;
            last_.start();
            QTest::mouseClick(button_, Qt::LeftButton);
        });
        timer_.start();
    }
    int clicks = 0;

private:
    QToolButton *button_;
    std::function<bool()> after_, done_;
    QElapsedTimer last_;
    QTimer timer_;
};

QToolButton *toolButtonOf(orvik::TMainForm &f, const char *action)
{
    for (QToolButton *b : f.findChildren<QToolButton *>())
        if (b->defaultAction() == f.action(QLatin1String(action)) && b->isVisible())
            return b;
    return nullptr;
}

// Every action of a menu and its submenus.
void actionsOf(QMenu *menu, QList<QAction *> &out)
{
    for (QAction *a : menu->actions()) {
        if (a->menu())
            actionsOf(a->menu(), out);
        else if (!a->isSeparator())
            out << a;
    }
}

class LinkAbort : public RegisterLine {
protected:
    // How the user runs a command of the Communications menu that talks to the
    // register: the files chosen in its dialogs, the model chosen, the category
    // ticked in the customize dialog.
    struct Command {
        QStringList files;
        QString model;
        const char *category = nullptr;
    };
    std::map<QString, Command> commands() const
    {
        const QString job = path(QStringLiteral("S.EDF"));
        return {
            {QStringLiteral("AComm_GetEDF"), {{path(QStringLiteral("G.EDF"))}, QStringLiteral("ORV-100"), nullptr}},
            {QStringLiteral("AComm_SendEDFAll"), {{job}, {}, nullptr}},
            {QStringLiteral("AComm_SendEdfPLU"), {{job}, {}, nullptr}},
            {QStringLiteral("AComm_SendEdfClerk"), {{job}, {}, nullptr}},
            {QStringLiteral("AComm_SendEdfGroup"), {{job}, {}, nullptr}},
            {QStringLiteral("AComm_SendEdfRate"), {{job}, {}, nullptr}},
            {QStringLiteral("AComm_SendEdfCustomize"), {{job}, {}, "Clerk/Cashier"}},
            {QStringLiteral("AComm_GetRAM"), {{path(QStringLiteral("R.hex"))}, QStringLiteral("ORV-100"), nullptr}},
            {QStringLiteral("AComm_SendRAM"), {{job}, {}, nullptr}},
            {QStringLiteral("AComm_SetTimeDate"), {{}, {}, nullptr}},
        };
    }
    // The commands of the menu that never talk to the register over the line:
    // conversions, the PC server's bitmaps (FTP), the entry without a command;
    // the flash update asks its own questions first (its link is the same job).
    static QStringList notOnTheLine()
    {
        return {QStringLiteral("AComm_CvtRamToEdf"), QStringLiteral("AComm_UpdateEdf"),
                QStringLiteral("AComm_PrbFlashRomUpdate"), QStringLiteral("AComm_SaveSendAll"),
                QStringLiteral("AComm_SendSelectBmp"), QStringLiteral("AComm_FlashRomUpdate")};
    }
    // Runs the command as the user does; the texts of the boxes it showed.
    QStringList run(QAction *action, const Command &c)
    {
        DialogService::setScripted(true);
        DialogService::clearScript();
        for (const QString &file : c.files)
            DialogService::queueFileName(file);
        std::unique_ptr<ModelAnswer> model;
        if (!c.model.isEmpty())
            model = std::make_unique<ModelAnswer>(c.model);
        if (c.category) {
            withDialog("SendEdfCustomizeForm", [&] { action->trigger(); }, [&](QDialog *dlg) {
                auto *list = dlg->findChild<QListWidget *>(QStringLiteral("CheckListBox1"));
                ASSERT_NE(list, nullptr);
                const QList<QListWidgetItem *> items = list->findItems(QLatin1String(c.category), Qt::MatchExactly);
                ASSERT_EQ(items.size(), 1) << c.category;
                tickListRow(list, list->row(items.front()));
                QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("OkBtn")), Qt::LeftButton);
            });
        } else {
            action->trigger();
        }
        QStringList shown;
        for (const DialogService::Request &r : DialogService::requests())
            if (r.kind == DialogService::Kind::Message)
                shown << r.text;
        return shown;
    }
    // The classic sample open, its settings on Com1, through the modem or on the
    // direct line; nullptr without the sample.
    orvik::TMainForm *openOnLine(bool modem)
    {
        orvik::TMainForm *f = openSample("ORV101.EDF", QStringLiteral("S.EDF"));
        if (!f)
            return nullptr;
        const QString settings = path(QStringLiteral("S.pnt"));
        common::IniWriteString("Ports", "Port", "Com1", settings);
        common::IniWriteString("Ports", "FTP", "0", settings);
        common::IniWriteString("Ports", "PCServer", "0", settings);
        common::IniWriteString("Modem", "UseModem", modem ? "1" : "0", settings);
        common::IniWriteString("Modem", "TelNo", "5551234", settings);
        common::IniWriteString("Modem", "InitModem", "ATZ", settings);
        return f;
    }
    // Every command of the Communications menu that talks to the register,
    // stopped with Abort while the register leaves the job's first frame
    // unanswered (it answers every later one); at once after it the user clicks
    // ECR Date & Time Set on the tool bar. The stopped command says
    // "Communication Abort" and nothing more, before the next one starts; the
    // next one sets the register's clock and says so.
    void walk(bool modem)
    {
        orvik::TMainForm *f = openOnLine(modem);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        QToolButton *dateTime = toolButtonOf(*f, "AComm_SetTimeDate");
        ASSERT_NE(dateTime, nullptr);
        QLabel *panel = f->statusPanel(2);

        QList<QAction *> menu;
        actionsOf(f->menu(QStringLiteral("Menu_Comm")), menu);
        const std::map<QString, Command> table = commands();
        int walked = 0;
        for (QAction *action : menu) {
            const QString name = action->objectName();
            if (notOnTheLine().contains(name))
                continue;
            ASSERT_TRUE(table.count(name)) << name.toStdString() << ": a command of the menu the walk does not know";
            SCOPED_TRACE(name.toStdString() + (modem ? " through the modem" : " on the direct line"));
            ++walked;
            QStringList more{QStringLiteral("--fault"), QStringLiteral("silence@1")};
            if (modem)
                more << QStringLiteral("--modem") << QStringLiteral("ok");
            startRegister("morv", more);
            // The register has got the job's first frame (after the modem's dialling).
            const int before = modem ? 2 : 0;
            AbortWhen abort([&] { return sim_->received().size() > before; });
            bool firstEnded = false;
            ClickWhenIdle next(dateTime, [&] { return abort.clicked; },
                               [&] { return firstEnded && !sim_->storeFile(QStringLiteral("clock.txt")).isEmpty(); });
            const QStringList first = run(action, table.at(name));
            firstEnded = true;
            EXPECT_TRUE(abort.clicked);
            EXPECT_EQ(first, QStringList{QStringLiteral("Communication Abort")});
            EXPECT_FALSE(sim_->storeFile(QStringLiteral("clock.txt")).size()) << "the next command ran inside this one";

            // The user's click on the tool bar, and what it did.
            DialogService::clearScript();
            QElapsedTimer clock;
            clock.start();
            while (sim_->storeFile(QStringLiteral("clock.txt")).isEmpty() && clock.elapsed() < 60000)
                QTest::qWait(20);
            ASSERT_GT(next.clicks, 0);
            // The click that ran it has returned.
            while (panel->text().isEmpty() && clock.elapsed() < 60000)
                QTest::qWait(20);
            QStringList second;
            for (const DialogService::Request &r : DialogService::requests())
                if (r.kind == DialogService::Kind::Message)
                    second << r.text;
            DialogService::setScripted(false);
            EXPECT_EQ(second, QStringList());
            EXPECT_EQ(panel->text(), QStringLiteral("Date and time set."));
            EXPECT_TRUE(sim_->storeFile(QStringLiteral("clock.txt")).startsWith('D')) << "the register's clock was set";
        }
        EXPECT_EQ(walked, int(table.size()));
    }
};

// Commands on the direct line stopped with the link window's Abort at several
// moments: a send (Send ECR Preset Data > All) to a register that takes its
// time over each answer, as the window shows, 200 ms later and in the middle
// of the data frames; a receive (Get ECR Preset Data) from a busy register,
// once it has refused the first enquiry, while the job waits to try again. The
// window closes and the command ends with "Communication Abort" within a
// second of the click (a little more allowed for a loaded machine), and the
// register gets no frame after the click but the one that may have been on
// its way.
TEST_F(LinkAbort, AnAbortEndsTheCommandWithinASecond)
{
    enum class Moment { Shown, After200ms, FirstFrame, MidSend };
    struct Case {
        const char *name;
        const char *sample, *family;
        QStringList faults;
        const char *action;
        const char *model;  // chosen for a receive
        Moment moment;
    };
    const QStringList slow{QStringLiteral("--answer-delay"), QStringLiteral("60")};
    const Case cases[] = {
        {"classic send, as the window shows", "ORV101.EDF", "morv", slow, "AComm_SendEDFAll", nullptr, Moment::Shown},
        {"classic send, 200 ms after", "ORV101.EDF", "morv", slow, "AComm_SendEDFAll", nullptr, Moment::After200ms},
        {"classic send, mid-send", "ORV101.EDF", "morv", slow, "AComm_SendEDFAll", nullptr, Moment::MidSend},
        {"large send, as the window shows", "ORVK203.EDF", "kelv", slow, "AComm_SendEDFAll", nullptr, Moment::Shown},
        {"large send, 200 ms after", "ORVK203.EDF", "kelv", slow, "AComm_SendEDFAll", nullptr, Moment::After200ms},
        {"large send, mid-send", "ORVK203.EDF", "kelv", slow, "AComm_SendEDFAll", nullptr, Moment::MidSend},
        // The register refuses every enquiry as busy: the job tries again a second later.
        {"classic receive from a busy register", "ORV101.EDF", "morv", {QStringLiteral("--fault"), QStringLiteral("nak@1-")},
         "AComm_GetEDF", "ORV-100", Moment::FirstFrame},
        {"large receive from a busy register", "ORVK203.EDF", "kelv", {QStringLiteral("--fault"), QStringLiteral("eot@1-")},
         "AComm_GetEDF", "ORV-K203", Moment::FirstFrame},
    };
    constexpr qint64 kLimitMs = 1000 + 250;  // a second, and some slack for a loaded machine
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (form_ && form_->jobs()->JobOpen()) {
            BoxAnswers no({QMessageBox::No, QMessageBox::No, QMessageBox::No});
            form_->jobs()->AFile_CloseExecute();
        }
        sim_.reset();
        QFile::remove(path(QStringLiteral("S.EDF")));
        QFile::remove(path(QStringLiteral("G.EDF")));
        orvik::TMainForm *f = openOnRegister(c.sample, c.family, c.faults);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        QElapsedTimer shown, sinceClick;
        qsizetype framesAtClick = -1, logAtClick = -1;
        AbortWhen abort([&] {
            if (!shown.isValid())
                shown.start();
            bool ready = true;
            if (c.moment == Moment::After200ms)
                ready = shown.elapsed() >= 200;
            else if (c.moment == Moment::FirstFrame)
                ready = sim_->received().size() >= 1;
            else if (c.moment == Moment::MidSend)
                ready = sim_->received().size() >= 6;
            if (ready) {
                framesAtClick = sim_->received().size();
                logAtClick = sim_->log().size();
                sinceClick.start();
            }
            return ready;
        });
        Command command;
        command.files = {path(QLatin1String(c.model ? "G.EDF" : "S.EDF"))};
        if (c.model)
            command.model = QLatin1String(c.model);
        const QStringList boxes = run(f->action(QLatin1String(c.action)), command);
        DialogService::setScripted(false);
        const qint64 took = sinceClick.isValid() ? sinceClick.elapsed() : -1;
        ASSERT_TRUE(abort.clicked);
        EXPECT_FALSE(linkWindowShows());
        EXPECT_EQ(boxes.value(0).section(QLatin1Char('\n'), 0, 0), QStringLiteral("Communication Abort"));
        EXPECT_LE(took, kLimitMs) << "ms from the click to the command's end";
        // What was on its way has arrived by now. The end frame that closes the
        // register's session is no data and does not count.
        QTest::qWait(1500);
        const QByteArrayList frames = sim_->received();
        qsizetype after = 0;
        for (qsizetype i = framesAtClick; i < frames.size(); ++i) {
            const QByteArray &frame = frames[i];
            const bool end = frame == "\x04" || (frame.startsWith('\x02') && frame.size() <= 6 && frame.indexOf('\x04') == 3);
            after += end ? 0 : 1;
        }
        EXPECT_LE(after, 1) << "frames after the click";
        // A send stopped after its enquiry ends the register's session all the
        // same: the end frame reaches it, though the port closes right after.
        if (!c.model && framesAtClick > 0) {
            EXPECT_TRUE(sim_->log().mid(logAtClick).contains(QStringLiteral("EV end of session")))
                << sim_->log().mid(logAtClick).join(QLatin1Char('\n')).toStdString();
        }
        std::printf("%s: %lld ms from the click to the end\n", c.name, static_cast<long long>(took));
    }
}

// Through the modem, Abort clicked while the link window reads "Disconnecting" (the
// modem hangs up once a transfer's data all went): a send of several transfers (Send
// ECR Preset Data > All, > PLU) that stops there after its first says that the register
// may hold part of the data; a command whose data all went (ECR Date & Time Set) says
// its own result, with no error box.
TEST_F(LinkAbort, AnAbortWhileTheModemHangsUpSaysWhatWent)
{
    orvik::TMainForm *f = openOnLine(true);
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const QString partial = QString::fromStdString(common::GetFormText(10, 903, 23));
    ASSERT_FALSE(partial.isEmpty());
    struct Case {
        const char *action;
        QStringList boxes;   // the error boxes shown
        const char *panel;   // the status panel's text afterwards (nullptr: any)
    };
    const Case cases[] = {
        {"AComm_SendEDFAll", {QStringLiteral("Communication Abort\n") + partial}, nullptr},
        {"AComm_SendEdfPLU", {QStringLiteral("Communication Abort\n") + partial}, nullptr},
        {"AComm_SetTimeDate", {}, "Date and time set."},
    };
    const std::map<QString, Command> table = commands();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        startRegister("morv", {QStringLiteral("--modem"), QStringLiteral("ok")});
        f->statusPanel(2)->clear();
        AbortWhen abort([] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("TComDiag") && w->isVisible())
                    if (auto *label = w->findChild<QLabel *>(QStringLiteral("LbSts2")))
                        return label->text() == QLatin1String("Disconnecting");
            return false;
        });
        const QStringList shown = run(f->action(QLatin1String(c.action)), table.at(QLatin1String(c.action)));
        DialogService::setScripted(false);
        EXPECT_TRUE(abort.clicked);
        EXPECT_EQ(shown, c.boxes);
        EXPECT_FALSE((c.panel ? sim_->storeFile(QStringLiteral("clock.txt")) : received()).isEmpty())
            << "the register took the data before the hang-up";
        if (c.panel) {
            EXPECT_EQ(f->statusPanel(2)->text(), QLatin1String(c.panel));
        }
    }
}

TEST_F(LinkAbort, EveryCommandStoppedThroughTheModemReportsItselfAndTheNextOneRuns) { walk(true); }

TEST_F(LinkAbort, EveryCommandStoppedOnTheDirectLineReportsItselfAndTheNextOneRuns) { walk(false); }

}  // namespace
}  // namespace apptest
