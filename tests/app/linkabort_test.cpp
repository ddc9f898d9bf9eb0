// Register jobs of the Communications menu stopped with the link window's
// Abort, through a modem and on the direct line, each followed at once by a
// command the user starts from the tool bar, which must run and report on its
// own.
#include "registerline.h"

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
    // Every command of the Communications menu that talks to the register,
    // stopped with Abort while the register leaves the job's first frame
    // unanswered (it answers every later one); at once after it the user clicks
    // ECR Date & Time Set on the tool bar. The stopped command says
    // "Communication Abort" and nothing more, before the next one starts; the
    // next one sets the register's clock and says so.
    void walk(bool modem)
    {
        orvik::TMainForm *f = openSample("ORV101.EDF", QStringLiteral("S.EDF"));
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        const QString settings = path(QStringLiteral("S.pnt"));
        common::IniWriteString("Ports", "Port", "Com1", settings);
        common::IniWriteString("Ports", "FTP", "0", settings);
        common::IniWriteString("Ports", "PCServer", "0", settings);
        common::IniWriteString("Modem", "UseModem", modem ? "1" : "0", settings);
        common::IniWriteString("Modem", "TelNo", "5551234", settings);
        common::IniWriteString("Modem", "InitModem", "ATZ", settings);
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

TEST_F(LinkAbort, EveryCommandStoppedThroughTheModemReportsItselfAndTheNextOneRuns) { walk(true); }

TEST_F(LinkAbort, EveryCommandStoppedOnTheDirectLineReportsItselfAndTheNextOneRuns) { walk(false); }

}  // namespace
}  // namespace apptest
