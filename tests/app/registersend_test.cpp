// Sends from the main window through libvarrow.so's own exports to the
// simulated register on a pseudo-terminal, on copies of the bundled samples:
// what the register receives after edits made in the real editor windows.
#include "gridinput.h"
#include "registerline.h"

#include "app/job/editorbase.h"
#include "comm/varrow.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <sys/stat.h>

namespace apptest {
namespace {

class RegisterSend : public RegisterLine {
protected:
    // Communications > Send ECR Preset Data > Customize on the open job with the
    // category of that caption ticked by a click, then OK; the messages shown.
    QStringList sendCustomize(orvik::TMainForm &f, const QString &caption)
    {
        DialogService::setScripted(true);
        DialogService::clearScript();
        DialogService::queueFileName(path(QStringLiteral("S.EDF")));
        withDialog("SendEdfCustomizeForm", [&] { f.action(QStringLiteral("AComm_SendEdfCustomize"))->trigger(); },
                   [&](QDialog *dlg) {
                       auto *list = dlg->findChild<QListWidget *>(QStringLiteral("CheckListBox1"));
                       ASSERT_NE(list, nullptr);
                       const QList<QListWidgetItem *> items = list->findItems(caption, Qt::MatchExactly);
                       ASSERT_EQ(items.size(), 1) << caption.toStdString();
                       list->scrollToItem(items.front());
                       QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.front()).center());
                       ASSERT_EQ(items.front()->checkState(), Qt::Checked);
                       QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("OkBtn")), Qt::LeftButton);
                   });
        QStringList shown;
        for (const DialogService::Request &r : DialogService::requests())
            if (r.kind == DialogService::Kind::Message)
                shown << r.text;
        DialogService::setScripted(false);
        return shown;
    }
    // What the library's send conversion makes of the lines, in the order they go to the register.
    QByteArray converted(int model, const std::string &lines)
    {
        writeFile(QStringLiteral("part.edf"), lines);
        for (const char *name : {"part.tmp", "partd.tmp", "part.snd"})
            writeFile(QLatin1String(name), {});
        EXPECT_EQ(ecr_Convert_Preset_SendData(model, spath(QStringLiteral("part.edf")).c_str(),
                                              spath(QStringLiteral("part.snd")).c_str(),
                                              spath(QStringLiteral("part.tmp")).c_str(), spath(QStringLiteral("S.pnt")).c_str(), 0),
                  VARROW_OK);
        QByteArray out;
        for (const char *name : {"part.tmp", "partd.tmp", "part.snd"})
            for (const std::string &line : common::SplitLines(readFile(QLatin1String(name))))
                out += QByteArray::fromStdString(line) + "\r\n";
        return out;
    }
    // The job's lines of the record codes, in file order, each with CR LF.
    std::string linesOfCodes(const std::vector<std::string> &codes) const
    {
        std::string out;
        for (const std::string &line : common::SplitLines(readFile(QStringLiteral("S.EDF"))))
            for (const std::string &code : codes)
                if (line.rfind(code + ":", 0) == 0)
                    out += line + "\r\n";
        return out;
    }
    // The job's line that starts with prefix.
    std::string jobLine(const std::string &prefix) const
    {
        const std::string bytes = readFile(QStringLiteral("S.EDF"));
        const size_t at = bytes.find("\r\n" + prefix);
        return at == std::string::npos ? std::string() : bytes.substr(at + 2, bytes.find("\r\n", at + 2) - at - 2);
    }

};

// Communications > Send ECR Preset Data > Customize, opened from the menu on
// each bundled sample: every category the real dialog lists has a caption of
// its own, so that two kinds of records are never offered under one name
// (and the destination table is spelt right).
TEST_F(RegisterSend, TheCustomizeDialogNamesEachCategoryOnce)
{
    int n = 0;
    for (const char *sample : {"ORV101.EDF", "ORV150.EDF", "ORVK203.EDF", "ORVK210.EDF", "ORVK220.EDF"}) {
        const QString name = QStringLiteral("C%1.EDF").arg(++n);
        orvik::TMainForm *f = openSample(sample, name);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        QAction *customize = nullptr;
        for (QAction *a : f->menu(QStringLiteral("Menu_SendEdf"))->actions())
            if (a == f->action(QStringLiteral("AComm_SendEdfCustomize")))
                customize = a;
        ASSERT_NE(customize, nullptr) << "not in the Send ECR Preset Data menu";
        QStringList captions;
        DialogService::setScripted(true);
        DialogService::clearScript();
        DialogService::queueFileName(path(name));
        withDialog("SendEdfCustomizeForm", [&] { customize->trigger(); }, [&](QDialog *dlg) {
            auto *list = dlg->findChild<QListWidget *>(QStringLiteral("CheckListBox1"));
            ASSERT_NE(list, nullptr);
            for (int i = 0; i < list->count(); ++i)
                captions << list->item(i)->text();
            QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("CanBtn")), Qt::LeftButton);
        });
        DialogService::setScripted(false);
        ASSERT_GT(captions.size(), 10) << sample;
        EXPECT_EQ(QSet<QString>(captions.begin(), captions.end()).size(), captions.size())
            << sample << ": " << captions.join(QStringLiteral(" | ")).toStdString();
        if (QLatin1String(sample).startsWith(QLatin1String("ORVK"))) {
            for (const char *c : {"Table Plan (touch screen layout)", "Table Plan (touch screen tables)", "Destination"})
                EXPECT_TRUE(captions.contains(QLatin1String(c))) << sample << ": " << c;
        }
    }
}

TEST_F(RegisterSend, AStockIncreaseReachesTheRegisterOnceAndALaterFullSendLeavesTheStock)
{
    orvik::TMainForm *f = openOnRegister("ORVK203.EDF", "kelv");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    QAbstractItemView *grid = plu->DataGrid();
    ASSERT_NE(grid, nullptr);
    // The first PLU, 10; its stock page and the stock panel's Increase.
    clickCell(grid, 0);
    auto *pages = plu->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    ASSERT_NE(pages, nullptr);
    QWidget *stockPage = plu->findChild<QWidget *>(QStringLiteral("TabSheet8"));
    const int tab = pages->indexOf(stockPage);
    ASSERT_GE(tab, 0);
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(tab).center());
    ASSERT_EQ(pages->currentWidget(), stockPage);
    auto *stock = plu->findChild<QLineEdit *>(QStringLiteral("StockEdit"));
    ASSERT_NE(stock, nullptr);
    QTest::mouseClick(stock, Qt::LeftButton);
    auto *amount = plu->findChild<QLineEdit *>(QStringLiteral("StockEEdit"));
    ASSERT_NE(amount, nullptr);
    ASSERT_TRUE(amount->isVisible());
    QTest::keyClicks(amount, QStringLiteral("5"));
    QTest::mouseClick(plu->findChild<QPushButton *>(QStringLiteral("StockIncBtn")), Qt::LeftButton);
    ASSERT_EQ(stock->text(), QStringLiteral("+5.000"));

    f->action(QStringLiteral("AFile_Save"))->trigger();
    QApplication::processEvents();
    // The save's send file carries the increase; the job keeps the field empty.
    const std::string pending = readFile(QStringLiteral("S.sed"));
    EXPECT_NE(pending.find("9010:R00000000000010\t"), std::string::npos);
    EXPECT_NE(pending.find("\tS+5000"), std::string::npos) << pending;
    const std::string line = jobLine("9010:R00000000000010\t");
    ASSERT_FALSE(line.empty());
    EXPECT_NE(line.find("\tS\t"), std::string::npos) << line;

    // Send All sends the pending edits first, then the job: the increase goes once.
    sendAll(*f);
    EXPECT_EQ(received().count("+5000"), 1);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("S.sed"))));
    // Sent again later, the job changes the register's stock no more.
    const qsizetype before = received().size();
    sendAll(*f);
    EXPECT_GT(received().size(), before);
    EXPECT_EQ(received().count("+5000"), 1);
}

// A job marked read-only opens read-only, as its file cannot be replaced;
// Send ECR Preset Data stays there: All sends the job whole, as it is on
// disk, and its folder is listed exactly as before.
TEST_F(RegisterSend, AJobMarkedReadOnlyIsSentWholeAndItsFolderStaysAsItWas)
{
    const QString sample = QStringLiteral(ORVIK_BIN_DIR "/InitData/ORV150.EDF");
    if (!QFileInfo::exists(sample))
        GTEST_SKIP() << "no sample job in the program folder";
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("shop")));
    const QString job = path(QStringLiteral("shop/S.EDF")), settings = path(QStringLiteral("shop/S.pnt"));
    ASSERT_TRUE(QFile::copy(sample, job));
    common::IniWriteString("Ports", "Port", "Com1", settings);
    common::IniWriteString("Ports", "FTP", "0", settings);
    common::IniWriteString("Ports", "PCServer", "0", settings);
    writeFile(QStringLiteral("S.pnt"), readFile(QStringLiteral("shop/S.pnt")));
    const QByteArray whole = converted(150, readFile(QStringLiteral("shop/S.EDF")));
    ASSERT_EQ(::chmod(QFile::encodeName(job).constData(), 0444), 0);
    startRegister("morv");
    orvik::TMainForm &f = startForm();
    {
        FileDialogAnswer name(job);
        BoxAnswers ok({QMessageBox::Ok});
        f.action(QStringLiteral("AFile_Open"))->trigger();
        EXPECT_TRUE(name.done());
        ASSERT_TRUE(ok.done());
        EXPECT_TRUE(ok.texts[0].contains(QStringLiteral("is opened read-only: its files cannot be replaced")))
            << ok.texts[0].toStdString();
    }
    ASSERT_TRUE(f.jobs()->JobReadOnly());
    EXPECT_FALSE(f.action(QStringLiteral("AFile_Save"))->isEnabled());
    EXPECT_TRUE(f.action(QStringLiteral("Menu_SendEdf"))->isEnabled());
    // Each file of the job's folder: its name, bytes and mode.
    auto listing = [&] {
        std::map<QString, std::pair<std::string, QFile::Permissions>> out;
        for (const QString &name : filesIn(path(QStringLiteral("shop"))))
            out[name] = {readFile(QStringLiteral("shop/") + name), QFile::permissions(path(QStringLiteral("shop/") + name))};
        return out;
    };
    const auto before = listing();
    DialogService::setScripted(true);
    DialogService::clearScript();
    DialogService::queueFileName(job);
    f.action(QStringLiteral("AComm_SendEDFAll"))->trigger();
    QStringList shown;
    for (const DialogService::Request &r : DialogService::requests())
        if (r.kind == DialogService::Kind::Message)
            shown << r.text;
    DialogService::setScripted(false);
    ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Preset data sent."))) << shown[0].toStdString();
    EXPECT_EQ(received().toStdString(), whole.toStdString());
    EXPECT_TRUE(listing() == before) << filesIn(path(QStringLiteral("shop"))).join(QLatin1Char(' ')).toStdString();
}

// Send ECR Preset Data > All that the register took says so on the status
// bar, for a classic and a large register, naming the records of the job the
// register takes no send of; a send that fails says nothing there.
TEST_F(RegisterSend, ASendTheRegisterTookIsSaidOnTheStatusBar)
{
    struct Case {
        const char *sample;
        const char *family;
        const char *notSent;
    };
    for (const auto &[sample, family, notSent] :
         {Case{"ORV150.EDF", "morv",
               "0415 Category Names (20 lines), 0417 Paid Out Name (10 lines), 0424 Screen Saver Message (4 lines), "
               "0425 Clerk iButton/Barcode (10 lines), 0708 Hourly Report Time Zone (24 lines), 0901 Price Level (4 lines), "
               "0902 Menu Level (4 lines)"},
          Case{"ORVK220.EDF", "kelv",
               "5123 Table Plan (touch screen layout) (60 lines), 7003 R.PLU (Recyclable PLU) (20 lines), "
               "8002 Group-B (20 lines)"}}) {
        SCOPED_TRACE(sample);
        if (form_ && form_->jobs()->JobOpen()) {
            BoxAnswers no({QMessageBox::No, QMessageBox::No, QMessageBox::No});
            form_->jobs()->AFile_CloseExecute();
        }
        sim_.reset();
        QFile::remove(path(QStringLiteral("S.EDF")));
        orvik::TMainForm *f = openOnRegister(sample, family);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        QLabel *panel = f->statusPanel(2);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->text(), QString());
        const QStringList boxes = sendAll(*f);
        EXPECT_FALSE(received().isEmpty());
        EXPECT_EQ(panel->text().toStdString(),
                  std::string("Preset data sent. Not sent, as this register takes no such records: ") + notSent + ".");
        EXPECT_TRUE(panel->isVisible());
        // The whole list, a kind a line, in a box and in the panel's tip.
        const QString list = QString::fromLatin1(notSent).replace(QStringLiteral("), "), QStringLiteral(")\n"));
        EXPECT_EQ(boxes, QStringList{QStringLiteral("Preset data sent.\n\nNot sent, as this register takes no such records:\n") + list});
        EXPECT_EQ(panel->toolTip(), boxes.value(0));
    }
    sim_.reset();
    qputenv("VARROW_SERIAL_DEVICES", "Com1=/nonexistent/tty-of-the-send-test");
    DialogService::setScripted(true);
    DialogService::clearScript();
    DialogService::queueFileName(path(QStringLiteral("S.EDF")));
    form_->action(QStringLiteral("AComm_SendEDFAll"))->trigger();
    DialogService::setScripted(false);
    EXPECT_EQ(form_->statusPanel(2)->text(), QString());
}

// The sends of the 203 sample whose records the large register takes not
// all of. The R.PLU window's Send of a renamed recyclable PLU (its pending
// line is the one record renamed) carries nothing:
// no frame reaches the register and the send is not said to be done. The
// partial sends name what they left out with its count; a partial send of
// kinds the register takes gives the plain sentence and no box.
TEST_F(RegisterSend, ASendNamesTheKindsItLeftOutAndASendOfNothingSaysNothingWasSent)
{
    orvik::TMainForm *f = openOnRegister("ORVK203.EDF", "kelv");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    QLabel *panel = f->statusPanel(2);
    job::EditorBase *rplu = openFromMenu(*f, "AEdit_RPlu");
    ASSERT_NE(rplu, nullptr);
    clickCell(rplu->DataGrid(), 0);
    auto *name = rplu->findChild<controls::TEcrNameEdit *>(QStringLiteral("NameEdt"));
    ASSERT_NE(name, nullptr);
    QTest::mouseClick(name, Qt::LeftButton);
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(name, QStringLiteral("Tea"));
    clickCell(rplu->DataGrid(), 1);
    ASSERT_TRUE(rplu->HasUnsavedEdits());
    const qsizetype frames = sim_->received().size();
    const QByteArray before = received();
    {
        BoxAnswers ok({QMessageBox::Ok});
        QTest::mouseClick(rplu->findChild<QToolButton *>(QStringLiteral("SendBtn")), Qt::LeftButton);
        EXPECT_EQ(ok.texts.join(QLatin1Char('|')).toStdString(), "Nothing was sent: this register takes no such records.\n\n"
                                                                 "7003 R.PLU (Recyclable PLU) (1 line)");
    }
    EXPECT_EQ(sim_->received().size(), frames);
    EXPECT_EQ(received(), before);
    EXPECT_EQ(panel->text().toStdString(), "This register takes no 7003 R.PLU (Recyclable PLU) (1 line): nothing was sent.");
    EXPECT_NE(jobLine("7003:1/").find("NTea"), std::string::npos) << jobLine("7003:1/");
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("S.sed"))));

    const struct {
        const char *action;
        std::vector<std::string> codes;  // of the lines the register gets
        const char *notSent;             // null: everything went
    } cases[] = {
        {"AComm_SendEdfGroup", {"8001", "8003", "8010", "8011", "8012"}, "8002 Group-B (20 lines)"},
        {"AComm_SendEdfClerk", {"7001"}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        const QByteArray earlier = received();
        const QStringList boxes = sendFromMenu(*f, c.action);
        const QByteArray sent = received().mid(earlier.size());
        EXPECT_EQ(sent.toStdString(), converted(203, linesOfCodes(c.codes)).toStdString());
        if (!c.notSent) {
            EXPECT_EQ(boxes, QStringList());
            EXPECT_EQ(panel->text(), QStringLiteral("Preset data sent."));
            continue;
        }
        EXPECT_EQ(panel->text().toStdString(),
                  std::string("Preset data sent. Not sent, as this register takes no such records: ") + c.notSent + ".");
        EXPECT_EQ(boxes.join(QLatin1Char('|')).toStdString(),
                  std::string("Preset data sent.\n\nNot sent, as this register takes no such records:\n") + c.notSent);
    }
}

// Send ECR Preset Data > All stopped with the link window's Abort: once a
// data frame has gone to the register, answered or not, the error box says
// that it may now hold part of the data sent and that a complete send puts
// it right; stopped while the register has not answered the enquiry it says
// "Communication Abort" alone. The register falls silent at one of its
// answers and Abort is clicked once it has received the frame it leaves
// unanswered: the send waits for that answer, so where it stops does not
// depend on how fast either side runs. The job stays byte for byte as it was.
TEST_F(RegisterSend, AnAbortAfterTheRegisterTookDataSaysItMayHoldPartOfTheSend)
{
    const struct {
        const char *sample, *family;
        int silentFrom;  // the register's first answer left out (1: the enquiry's)
        bool partial;
    } cases[] = {
        {"ORV101.EDF", "morv", 3, true},   // two data frames sent, the second unanswered
        {"ORVK203.EDF", "kelv", 3, true},
        {"ORV101.EDF", "morv", 2, true},   // the first data frame sent and never answered
        {"ORVK203.EDF", "kelv", 2, true},
        {"ORV101.EDF", "morv", 1, false},  // the enquiry unanswered: no data went
    };
    const QString abort = QStringLiteral("Communication Abort");
    const QString partial =
        abort + QStringLiteral("\nThe register may now hold part of the data sent. A complete send puts it right.");
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.sample) + ", the register silent from its answer " + std::to_string(c.silentFrom));
        if (form_ && form_->jobs()->JobOpen()) {
            BoxAnswers no({QMessageBox::No, QMessageBox::No, QMessageBox::No});
            form_->jobs()->AFile_CloseExecute();
        }
        sim_.reset();
        QFile::remove(path(QStringLiteral("S.EDF")));
        orvik::TMainForm *f = openOnRegister(
            c.sample, c.family, {QStringLiteral("--fault"), QStringLiteral("silence@%1-").arg(c.silentFrom)});
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        const std::string job = readFile(QStringLiteral("S.EDF"));
        // The link window's Abort, clicked once the register has received the
        // frame whose answer it leaves out.
        bool clicked = false;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->objectName() != QLatin1String("TComDiag") || !w->isVisible()
                    || sim_->received().size() < c.silentFrom)
                    continue;
                auto *button = w->findChild<QPushButton *>(QStringLiteral("AbtBtn"));
                ASSERT_NE(button, nullptr);
                QTest::mouseClick(button, Qt::LeftButton);
                clicked = true;
                timer.stop();
                return;
            }
        });
        timer.start(10);
        const QStringList shown = sendAll(*f);
        timer.stop();
        EXPECT_TRUE(clicked);
        EXPECT_EQ(shown, QStringList{c.partial ? partial : abort});
        EXPECT_EQ(received().isEmpty(), !c.partial);  // an unanswered frame may have been taken all the same
        EXPECT_TRUE(readFile(QStringLiteral("S.EDF")) == job);
    }
}

// Send ECR Preset Data > All that the register stops answering as it should
// once it has acknowledged a data frame: it falls silent (no answer within
// the time-out), answers busy, or answers with a wrong acknowledge. It has
// stored the lines of that frame, and the error box says, after what ended
// the send, that it may hold part of the data sent; a send that stops at
// the enquiry, before any data, says only what ended it.
TEST_F(RegisterSend, ASendThatStopsAfterTheRegisterTookDataSaysItMayHoldPartOfItWhateverStoppedIt)
{
    const struct {
        const char *sample, *family, *fault;
        const char *result;
        bool partial;
    } cases[] = {
        {"ORV101.EDF", "morv", "silence@3-", "ECR Time-Out Error", true},
        {"ORV101.EDF", "morv", "wrongack@3-", "Communication Error", true},
        {"ORVK203.EDF", "kelv", "eot@3-", "ECR Busy", true},
        {"ORVK203.EDF", "kelv", "badbcc@3-", "Communication Error", true},
        {"ORV101.EDF", "morv", "silence@1-", "ECR Time-Out Error", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.sample) + ", " + c.fault);
        if (form_ && form_->jobs()->JobOpen()) {
            BoxAnswers no({QMessageBox::No, QMessageBox::No, QMessageBox::No});
            form_->jobs()->AFile_CloseExecute();
        }
        QFile::remove(path(QStringLiteral("S.EDF")));
        orvik::TMainForm *f = openOnRegister(c.sample, c.family, {QStringLiteral("--fault"), QLatin1String(c.fault)});
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        const QStringList shown = sendAll(*f);
        const QString result = QLatin1String(c.result);
        EXPECT_EQ(shown, QStringList{c.partial ? result + QStringLiteral("\nThe register may now hold part of the data "
                                                                         "sent. A complete send puts it right.")
                                               : result});
        EXPECT_EQ(received().isEmpty(), !c.partial) << "the lines of the acknowledged frame are stored";
        EXPECT_EQ(f->statusPanel(2)->text(), QString()) << "a send that stopped is not said to be done";
    }
}

// Send ECR Preset Data > All with the link window's Abort clicked in the first
// moments: as the window shows, before its job has begun, and as the job shows
// its gauge, before its first frame. The send ends at once with "Communication
// Abort", the register is sent nothing and the job stays as it was (the job used
// to clear the click when it began or tried, and sent everything).
TEST_F(RegisterSend, AnAbortClickedBeforeTheFirstFrameEndsTheSend)
{
    const struct {
        const char *sample, *family;
        const char *shown;  // the widget whose showing the click follows
    } cases[] = {
        {"ORV101.EDF", "morv", "TComDiag"},
        {"ORVK203.EDF", "kelv", "TComDiag"},
        {"ORV101.EDF", "morv", "Panel2"},
        {"ORVK203.EDF", "kelv", "Panel2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.sample) + ", Abort as " + c.shown + " shows");
        if (form_ && form_->jobs()->JobOpen()) {
            BoxAnswers no({QMessageBox::No, QMessageBox::No, QMessageBox::No});
            form_->jobs()->AFile_CloseExecute();
        }
        sim_.reset();
        QFile::remove(path(QStringLiteral("S.EDF")));
        orvik::TMainForm *f = openOnRegister(c.sample, c.family);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        const std::string job = readFile(QStringLiteral("S.EDF"));
        // The first link window's Abort, clicked as soon as the widget shows: the
        // click is queued ahead of what the window or its job does next.
        struct ClickAbortOnShow : QObject {
            QString shown;
            int clicks = 0;
            bool eventFilter(QObject *o, QEvent *e) override
            {
                auto *w = qobject_cast<QWidget *>(o);
                if (e->type() != QEvent::Show || clicks > 0 || !w || w->objectName() != shown)
                    return false;
                QWidget *window = w->window();
                if (window->objectName() != QLatin1String("TComDiag"))
                    return false;
                ++clicks;
                QPointer<QPushButton> button = window->findChild<QPushButton *>(QStringLiteral("AbtBtn"));
                QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
                return false;
            }
        } clicker;
        clicker.shown = QLatin1String(c.shown);
        qApp->installEventFilter(&clicker);
        QElapsedTimer clock;
        clock.start();
        const QStringList shown = sendAll(*f);
        qApp->removeEventFilter(&clicker);
        EXPECT_EQ(clicker.clicks, 1);
        EXPECT_EQ(shown, QStringList{QStringLiteral("Communication Abort")});
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_EQ(sim_->received().size(), 0) << "frames the register got";
        EXPECT_TRUE(received().isEmpty()) << received().left(200).toStdString();
        EXPECT_TRUE(readFile(QStringLiteral("S.EDF")) == job);
    }
}

// A customer deleted in the customer window of the classic and the large
// sample (whose customer files keep no inactive customers: a deletion is
// sent) reaches the register as its deletion line, by File > Save and Send ECR
// Preset Data > All, and by the window's own Send; the send is said to be
// done. The classic send data used to fail to convert, and with it every later
// send of the job.
TEST_F(RegisterSend, ACustomerDeletedInTheWindowIsSentAsItsDeletion)
{
    struct Case {
        const char *sample, *family;
        bool windowSend;
        const char *jobLine;  // the deleted customer's line in the job
        const char *deletion;  // the register's line for the deletion
        const char *record;    // the start of the customer's record, which it must not get
    };
    const Case cases[] = {
        {"ORV101.EDF", "morv", false, "6501:R000002\t", "65000002\tV", "65000002\tR"},
        {"ORV101.EDF", "morv", true, "6501:R000002\t", "65000002\tV", "65000002\tR"},
        // The large register takes its deletions as a list of codes of their own.
        {"ORVK203.EDF", "kelv", false, "6501:R00000002\t", "00000002", "90,00000002,"},
        {"ORVK203.EDF", "kelv", true, "6501:R00000002\t", "00000002", "90,00000002,"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.sample) + (c.windowSend ? ", the window's Send" : ", Save, then Send All"));
        if (form_ && form_->jobs()->JobOpen()) {
            BoxAnswers no({QMessageBox::No, QMessageBox::No, QMessageBox::No});
            form_->jobs()->AFile_CloseExecute();
        }
        sim_.reset();
        QFile::remove(path(QStringLiteral("S.EDF")));
        QFile::remove(path(QStringLiteral("S.sed")));
        orvik::TMainForm *f = openOnRegister(c.sample, c.family);
        if (!f)
            GTEST_SKIP() << "no sample job in the program folder";
        ASSERT_FALSE(jobLine(c.jobLine).empty());
        job::EditorBase *w = openFromMenu(*f, "AEdit_CustomerFile");
        ASSERT_NE(w, nullptr);
        clickCell(w->DataGrid(), 1);
        {
            BoxAnswers yes({QMessageBox::Yes});
            QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("DelBtn")), Qt::LeftButton);
            EXPECT_TRUE(yes.done());
        }
        QLabel *panel = f->statusPanel(2);
        ASSERT_NE(panel, nullptr);
        QStringList boxes;
        if (c.windowSend) {
            BoxAnswers ok({QMessageBox::Ok});
            QTest::mouseClick(w->findChild<QToolButton *>(QStringLiteral("SendBtn")), Qt::LeftButton);
            boxes = ok.texts;
        } else {
            f->action(QStringLiteral("AFile_Save"))->trigger();
            QApplication::processEvents();
            EXPECT_TRUE(jobLine(c.jobLine).empty()) << "the customer is gone from the job";
            boxes = sendAll(*f);
        }
        // No error box: at most the one that names the kinds this register takes none of.
        for (const QString &b : boxes)
            EXPECT_TRUE(b.startsWith(QStringLiteral("Preset data sent.\n\nNot sent"))) << b.toStdString();
        EXPECT_TRUE(panel->text().startsWith(QStringLiteral("Preset data sent."))) << panel->text().toStdString();
        // The register's line for the deletion (classic: the code, TAB, the
        // deletion's letter), and none for the customer as a record.
        const QList<QByteArray> lines = received().split('\n');
        const auto has = [&](auto match) { return std::any_of(lines.begin(), lines.end(), match); };
        EXPECT_TRUE(has([&](const QByteArray &l) { return l == QByteArray(c.deletion) + '\r'; })) << received().left(400).toStdString();
        EXPECT_FALSE(has([&](const QByteArray &l) { return l.startsWith(c.record); })) << "the deleted customer is not sent as a record";
    }
}

TEST_F(RegisterSend, APortThatDoesNotOpenIsNamedWithItsDeviceAndTheReason)
{
    orvik::TMainForm *f = openOnRegister("ORVK203.EDF", "kelv");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    sim_.reset();
    qputenv("VARROW_SERIAL_DEVICES", "Com1=/nonexistent/tty-of-the-send-test");
    DialogService::setScripted(true);
    DialogService::clearScript();
    DialogService::queueFileName(path(QStringLiteral("S.EDF")));
    f->action(QStringLiteral("AComm_SendEDFAll"))->trigger();
    QStringList errors;
    for (const DialogService::Request &r : DialogService::requests())
        if (r.kind == DialogService::Kind::Message && r.icon == QMessageBox::Critical)
            errors << r.text;
    DialogService::setScripted(false);
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_EQ(errors.front(), QStringLiteral("Communication Port Error\n"
                                             "Com1 (/nonexistent/tty-of-the-send-test): the device does not exist"));
}

TEST_F(RegisterSend, TheLookUpScreenCategoryDeliversTheKeysOfTheLargeSampleAndAnEmptyChoiceIsSaid)
{
    // The large sample holds its 5114 lines in one block and its 5107 lines in another.
    SampleEdits edits;
    edits.job = [](std::string &bytes) {
        // No supplementary message in this job.
        std::string out;
        for (const std::string &line : common::SplitLines(bytes.substr(0, bytes.find('\x1a'))))
            if (line.rfind("0405:", 0) != 0)
                out += line + "\r\n";
        bytes = out + bytes.substr(bytes.find('\x1a'));
    };
    orvik::TMainForm *f = openSample("ORVK220.EDF", QStringLiteral("S.EDF"), edits);
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const QString settings = path(QStringLiteral("S.pnt"));
    common::IniWriteString("Ports", "Port", "Com1", settings);
    common::IniWriteString("Ports", "FTP", "0", settings);
    common::IniWriteString("Ports", "PCServer", "0", settings);
    sim_ = std::make_unique<linktest::SimRegister>(QStringList{QStringLiteral("--family"), QStringLiteral("kelv")});
    ASSERT_TRUE(sim_->started());
    qputenv("VARROW_SERIAL_DEVICES", "Com1=" + QFile::encodeName(sim_->ptyPath()));

    const std::string keys = linesOfCodes({"5114", "5107"});
    ASSERT_NE(keys.find("5107:"), std::string::npos);
    const QByteArray expected = converted(220, keys);
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(sendCustomize(*f, QStringLiteral("Look Up Screen")), QStringList());
    EXPECT_EQ(received(), expected);

    // A category the job holds no line of: said, and nothing goes to the register.
    const QByteArray before = received();
    EXPECT_EQ(sendCustomize(*f, QStringLiteral("Supplementary Message")),
              QStringList{QStringLiteral("No data in a file to be sent")});
    EXPECT_EQ(received(), before);
}

// A price typed in the PLU window and not saved, then Communications > Send ECR
// Preset Data > PLU of the job: the question comes first. Cancel sends nothing,
// No sends the file as it is, Yes saves and sends the new price; the window's
// own Send sends its edit. Each send the register took says so on the status bar.
TEST_F(RegisterSend, AMenuSendOfAJobWithUnsavedEditsAsksToSaveThemFirst)
{
    orvik::TMainForm *f = openOnRegister("ORVK203.EDF", "kelv");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *plu = openFromMenu(*f, "AEdit_PLU");
    ASSERT_NE(plu, nullptr);
    auto *grid = qobject_cast<controls::TStringGridEx *>(plu->DataGrid());
    ASSERT_NE(grid, nullptr);
    QLabel *panel = f->statusPanel(2);
    const std::string record = "9010:R00000000000020\t";
    const std::string saved = jobLine(record);
    ASSERT_NE(saved.find("\tP00000000/00000000/"), std::string::npos) << saved;
    // What the register gets for PLU 20's line with a price of the field's text.
    const auto sentWith = [&](const char *price) {
        std::string line = saved;
        line.replace(line.find("\tP00000000/"), 11, std::string("\tP") + price + "/");
        return converted(203, line + "\r\n").trimmed();
    };
    const QByteArray old = sentWith("00000000"), typed34 = sentWith("00000034"), typed56 = sentWith("00000056");
    ASSERT_FALSE(old.isEmpty());
    ASSERT_NE(old, typed34);
    const auto typePrice = [&](const QString &price) {
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        const int col = columnHeaded(grid, QStringLiteral("Std Prices 1"));
        const int row = rowHolding(grid, 1, QStringLiteral("00000000000020"));
        ASSERT_GT(col, 0);
        ASSERT_GT(row, 0);
        clickGridCell(grid, col, row);
        typeKeys(price);
        pressKey(Qt::Key_Return);
        ASSERT_TRUE(plu->HasUnsavedEdits());
    };
    typePrice(QStringLiteral("34"));

    const struct {
        QMessageBox::StandardButton answer;
        const char *gets;   // what the register gets of PLU 20; null: nothing at all
    } cases[] = {{QMessageBox::Cancel, nullptr}, {QMessageBox::No, "old"}, {QMessageBox::Yes, "34"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.answer));
        const qsizetype before = received().size();
        panel->setText(QStringLiteral("an earlier message"));
        DialogService::setScripted(true);
        DialogService::clearScript();
        DialogService::queueFileName(path(QStringLiteral("S.EDF")));
        DialogService::queueButton(c.answer);
        f->action(QStringLiteral("AComm_SendEdfPLU"))->trigger();
        QStringList questions;
        for (const DialogService::Request &r : DialogService::requests())
            if (r.kind == DialogService::Kind::Message)
                questions << r.text;
        DialogService::setScripted(false);
        EXPECT_EQ(questions, QStringList{QStringLiteral(
                                 "The open windows hold changes to \"S.EDF\" that are not saved. Save changes first?")});
        const QByteArray sent = received().mid(before);
        if (!c.gets) {
            EXPECT_TRUE(sent.isEmpty());
            EXPECT_EQ(panel->text(), QString());
            EXPECT_TRUE(plu->HasUnsavedEdits());
            continue;
        }
        EXPECT_EQ(sent.contains(old), std::string(c.gets) == "old") << sent.left(300).toStdString();
        EXPECT_EQ(sent.contains(typed34), std::string(c.gets) == "34");
        EXPECT_EQ(panel->text(), QStringLiteral("Preset data sent."));
    }
    // Yes saved the price into the job; a send now asks nothing.
    EXPECT_FALSE(plu->HasUnsavedEdits());
    EXPECT_NE(jobLine(record).find("\tP00000034/"), std::string::npos) << jobLine(record);
    DialogService::setScripted(true);
    DialogService::clearScript();
    DialogService::queueFileName(path(QStringLiteral("S.EDF")));
    f->action(QStringLiteral("AComm_SendEdfPLU"))->trigger();
    for (const DialogService::Request &r : DialogService::requests())
        EXPECT_NE(r.kind, DialogService::Kind::Message) << r.text.toStdString();
    DialogService::setScripted(false);

    // The window's Send button sends its edit without a question, and says so.
    typePrice(QStringLiteral("56"));
    auto *send = plu->findChild<QToolButton *>(QStringLiteral("SendBtn"));
    ASSERT_NE(send, nullptr);
    const qsizetype before = received().size();
    panel->setText(QStringLiteral("an earlier message"));
    NoBoxes boxes;
    QTest::mouseClick(send, Qt::LeftButton);
    EXPECT_TRUE(received().mid(before).contains(typed56));
    EXPECT_EQ(panel->text(), QStringLiteral("Preset data sent."));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(ecr_Convert_Preset_SendData(203, spath(QStringLiteral("S.EDF")).c_str(),
                                          spath(QStringLiteral("part.snd")).c_str(),
                                          spath(QStringLiteral("part.tmp")).c_str(), spath(QStringLiteral("S.pnt")).c_str(), 0),
              VARROW_OK);
}

} // namespace
} // namespace apptest
