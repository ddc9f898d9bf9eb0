// The robot over every Edit entry of each bundled sample and over the dialogs
// of the main menus: seeded random keys, clicks, the wheel, resizes and
// clipboard contents into each window, then File > Save, a second Save and a
// reopen. It fails on a crash or a sanitizer report (the robot prints its
// seed, window and last events), an event unanswered for 5 s, a Save that
// neither succeeds nor says why, a saved job that does not convert with 0,
// and a second Save or a reopen that changes a file.
//   ORVIK_ROBOT_SEED (default 109), ORVIK_ROBOT_EVENTS (events per window,
//   default 200), ORVIK_ROBOT_HANG_MS (default 5000) and ORVIK_ROBOT_WAIT_MS
//   (a dialog unanswered or no event run between the robot's events; default
//   a minute) set a run; ORVIK_ROBOT_KEEP names a folder a failed run
//   leaves its job's files in;
//   tools/robot.sh runs long ones with new seeds.
#include "editorwindows.h"
#include "windowsize.h"

#include "../common/recordchange.h"
#include "../common/sendablejob.h"

#include "app/job/jobcontroller.h"
#include "app/job/sendstep.h"
#include "editors/keyboard/core/keyfamily.h"
#include "editors/touch/core/touchlayout.h"
#include "common/ui/dialogservice.h"
#include "common/wait.h"
#include "robot.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMessageBox>
#include <QMdiSubWindow>
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QSpinBox>
#include <QStyleOptionSpinBox>

#include <chrono>
#include <iostream>
#include <map>
#include <set>
#include <thread>

namespace apptest {
namespace {

using common::ui::DialogService;

std::uint64_t envNumber(const char *name, std::uint64_t fallback)
{
    const QByteArray value = qgetenv(name);
    bool ok = false;
    const qulonglong n = value.toULongLong(&ok);
    return ok ? n : fallback;
}

struct RobotSettings {
    std::uint64_t seed = envNumber("ORVIK_ROBOT_SEED", 109);
    int events = int(envNumber("ORVIK_ROBOT_EVENTS", 200));
    int hangMs = int(envNumber("ORVIK_ROBOT_HANG_MS", 5000));
    int waitMs = int(envNumber("ORVIK_ROBOT_WAIT_MS", 0));
};

QString replayCommand(const RobotSettings &run)
{
    const ::testing::TestInfo *t = ::testing::UnitTest::GetInstance()->current_test_info();
    return QStringLiteral("ORVIK_ROBOT_SEED=%1 ORVIK_ROBOT_EVENTS=%2 QT_QPA_PLATFORM=offscreen tests/app_robot_test "
                          "--gtest_filter=%3.%4")
        .arg(run.seed)
        .arg(run.events)
        .arg(QLatin1String(t->test_suite_name()), QLatin1String(t->name()));
}

// The job's files: everything in its folder but the window placement.
std::map<QString, std::string> jobFilesOf(const QString &folder)
{
    std::map<QString, std::string> out;
    for (const QString &name : filesIn(folder))
        if (!name.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive))
            common::ReadFileBytes(folder + QLatin1Char('/') + name, out[name]);
    return out;
}

// ORVIK_ROBOT_KEEP: a folder the job's files of a failed run are copied to,
// each into a folder named for what failed (the files as the first Save left
// them, and as they are now), so that a failure timing brings on leaves the
// job it wrote.
void keepFiles(const QString &what, const std::map<QString, std::string> &files)
{
    const QString keep = QString::fromLocal8Bit(qgetenv("ORVIK_ROBOT_KEEP"));
    if (keep.isEmpty())
        return;
    const QString folder = keep + QLatin1Char('/') + what;
    QDir().mkpath(folder);
    for (const auto &[name, bytes] : files) {
        QFile out(folder + QLatin1Char('/') + name);
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes.data(), qint64(bytes.size()));
    }
}

// The messages the program showed since the request log's entry from.
QStringList messagesSince(std::size_t from)
{
    QStringList out;
    const auto &log = DialogService::requests();
    for (std::size_t i = from; i < log.size(); ++i)
        if (log[i].kind == DialogService::Kind::Message)
            out << log[i].caption + QStringLiteral(": ") + log[i].text;
    return out;
}

// The robot's clicks reach the windows' send buttons and the Network
// dialogs: no register is there, and nothing leaves the test. Each call
// answers as a register that does not answer.
job::CommCalls noRegister(QStringList &calls)
{
    job::CommCalls c;
    auto note = [&calls](const char *name) {
        calls << QLatin1String(name);
        return 1;
    };
    c.getPreset = [=](int, int, int, const QString &, const QString &, QWidget *) { return note("getPreset"); };
    c.putPreset = [=](int, int, const QString &, const QString &, QWidget *) { return note("putPreset"); };
    c.getRamData = [=](int, int, const QString &, const QString &, QWidget *) { return note("getRamData"); };
    c.putRamData = [=](int, int, const QString &, const QString &, QWidget *) { return note("putRamData"); };
    c.convertHexPreset = [=](int, const QString &, const QString &, const QString &, QWidget *) { return note("convertHexPreset"); };
    c.setDateTime = [=](int, int, const QString &, QWidget *) { return note("setDateTime"); };
    c.putFlashRom = [=](int, const QString &, const QString &, QWidget *) { return note("putFlashRom"); };
    c.prbFlashRom = [=](int, const QString &, const QString &, QWidget *) { return note("prbFlashRom"); };
    c.putBmpFile = [=](const QString &, const QString &, int, int, QWidget *) { return note("putBmpFile"); };
    c.setCommPort = [=](const QString &, int, QWidget *) { note("setCommPort"); };
    c.setID = [=](const QString &, QWidget *) { note("setID"); };
    c.setModem = [=](const QString &, QWidget *) { note("setModem"); };
    c.setOption = [=](const QString &, QWidget *) { note("setOption"); };
    c.siteJobFile = [=](const QString &, const QString &, QWidget *) { return note("siteJobFile"); };
    return c;
}

std::string fileBytes(const QString &path)
{
    std::string bytes;
    common::ReadFileBytes(path, bytes);
    return bytes;
}

// The record codes a window writes ("9010"): its class's, and the records a
// window of its family keeps beside them: a keyboard its key lists, its
// arrangement, clerk and media keys and its companion records (as its family
// names them); the touch windows their button names (5122), the image links
// of their buttons (5160-5163), of the table plan's tables and colours (5164,
// 5165) and the captions of their PLU keys (9011); the large PLU window the
// key captions of renamed PLUs (9011, the look-up keys 5114 with 5107) and
// its PLUs' image links (5160), the classic one the RAM option its register
// is built with (9901); the display colours the system flags they mirror
// (0101); a tax table of the kanji models its first tax value (0707).
std::set<std::string> recordCodesOf(const job::EditorBase &w)
{
    std::vector<int> codes = w.Class().codes;
    if (const auto keys = keyboard::EditorClassOf(w.Class().name)) {
        const keyboard::Family &family = keyboard::Family::of(keys->family);
        codes.insert(codes.end(), {family.companionRecord(keyboard::kFlat), family.companionRecord(keyboard::kStroke),
                                   family.arrangementRecord(), family.clerkRecord(), family.mediaRecord()});
        for (int code : family.pluAssignmentRecords())
            codes.push_back(code);
    }
    // A touch window's screens: its keys and positions, and the cashier
    // station's.
    if (const touch::TouchVariant *screen = touch::VariantByClass(w.Class().name))
        codes.insert(codes.end(), {screen->keyRecord, screen->posRecord, screen->csKeyRecord, screen->csPosRecord});
    static const std::map<std::string_view, std::vector<int>> kAlsoWrites = {
        {"TEditTouchTovelForm", {5122, 5160, 5161, 5162, 5163, 5164, 5165, 9011}},
        {"TEditPluKelvForm", {5107, 5114, 5160, 9011}},
        {"TEditPluForm", {9901}},
        {"TEditDispColorForm", {101}},
        {"TEditTaxForm", {707}},
    };
    if (const auto also = kAlsoWrites.find(w.Class().family); also != kAlsoWrites.end())
        codes.insert(codes.end(), also->second.begin(), also->second.end());
    std::set<std::string> out;
    for (int code : codes)
        if (code > 0)
            out.insert(QStringLiteral("%1").arg(code, 4, 10, QLatin1Char('0')).toStdString());
    return out;
}

// The fields of other windows' records a window writes, by record code: the
// touch windows and the graphic button window link images to PLUs, the g
// field of their 9010 lines.
std::map<std::string, char> recordFieldsOf(const job::EditorBase &w)
{
    const std::string_view family = w.Class().family;
    if (family == "TEditTouchTovelForm" || family == "TEditGraphicButtonForm")
        return {{"9010", 'g'}};
    return {};
}

// A record's data without the TAB-separated fields of letter.
std::string withoutField(const std::string &data, char letter)
{
    std::string out;
    std::size_t from = 0;
    while (from <= data.size()) {
        std::size_t tab = data.find('\t', from);
        if (tab == std::string::npos)
            tab = data.size();
        if (tab == from || data[from] != letter) {
            if (!out.empty())
                out += '\t';
            out.append(data, from, tab - from);
        }
        from = tab + 1;
    }
    return out;
}

// The record lines (by "code:number", the PLU lines by their code) that
// differ between before and after outside the codes given, one line each;
// of a record whose fields of one letter a window writes (fields), what
// differs beside those fields.
QStringList recordsChangedOutside(const std::map<std::string, std::string> &before,
                                  const std::map<std::string, std::string> &after, const std::set<std::string> &codes,
                                  const std::map<std::string, char> &fields = {})
{
    QStringList out;
    auto check = [&](const std::string &key) {
        if (codes.count(key.substr(0, 4)))
            return;
        const auto b = before.find(key), a = after.find(key);
        const std::string was = b == before.end() ? "(none)" : b->second, is = a == after.end() ? "(none)" : a->second;
        if (const auto f = fields.find(key.substr(0, 4));
            f != fields.end() && b != before.end() && a != after.end() && withoutField(was, f->second) == withoutField(is, f->second))
            return;
        if (was != is)
            out << QString::fromStdString(key + ": \"" + was + "\" -> \"" + is + "\"");
    };
    for (const auto &[key, data] : before)
        check(key);
    for (const auto &[key, data] : after)
        if (!before.count(key))
            check(key);
    return out;
}

struct Part {
    const char *sample;
    int part;   // the entries whose place in the tree modulo kParts is this
};

std::ostream &operator<<(std::ostream &out, const Part &p) { return out << p.sample << " part " << p.part; }

constexpr int kParts = 2;

class RobotRun : public WindowFixture, public ::testing::WithParamInterface<Part> {};

TEST_P(RobotRun, EveryEditEntry)
{
    const Part p = GetParam();
    const RobotSettings run;
    orvik::TMainForm *f = openSample(p.sample);
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    const QString job = jobFolder() + QLatin1Char('/') + QLatin1String(p.sample);
    QStringList registerCalls;
    f->jobs()->setCommCalls(noRegister(registerCalls));
    robot::Robot bot(run.seed, replayCommand(run), run.hangMs, run.waitMs);
    QMdiArea *area = f->mdiArea();
    // The job's record lines before the run, and the records of the windows
    // the robot opened: a save may change those only.
    const auto linesBefore = testing_support::recordLines(fileBytes(job));
    std::set<std::string> ownCodes;
    std::map<std::string, char> ownFields;
    auto noteCodes = [&] {
        for (QMdiSubWindow *s : area->subWindowList())
            if (auto *w = qobject_cast<job::EditorBase *>(s->widget())) {
                for (const std::string &code : recordCodesOf(*w))
                    ownCodes.insert(code);
                for (const auto &field : recordFieldsOf(*w))
                    ownFields.insert(field);
            }
    };
    int index = 0, windows = 0;
    for (job::TActionA *e : f->jobs()->Entries()) {
        if (!e->isEnabled() || index++ % kParts != p.part)
            continue;
        std::set<QMdiSubWindow *> before;
        for (QMdiSubWindow *s : area->subWindowList())
            before.insert(s);
        openEntry(*f, e);
        noteCodes();
        // Driving one window may close another (a key editor its sheet).
        QList<QPointer<QMdiSubWindow>> opened;
        for (QMdiSubWindow *s : area->subWindowList())
            if (!before.count(s))
                opened << s;
        for (QMdiSubWindow *s : opened) {
            if (!s || !s->widget())
                continue;
            const QString name = QLatin1String(p.sample) + QLatin1Char(' ') + e->SrcName + QLatin1Char(' ') +
                                 QString::fromLatin1(s->widget()->metaObject()->className());
            area->setActiveSubWindow(s);
            bot.drive(s->widget(), s, name, robot::Robot::mix(run.seed, name), run.events);
            ++windows;
            // The windows its events opened.
            noteCodes();
        }
    }
    EXPECT_GT(windows, 5);

    // File > Save: it succeeds or says why.
    std::size_t from = DialogService::requests().size();
    const bool saved = f->jobs()->File_Save();
    const QStringList said = messagesSince(from);
    std::cout << p.sample << " part " << p.part << ": " << windows << " windows, " << bot.events() << " events, "
              << bot.dialogs().size() << " dialogs and menus answered; Save " << (saved ? "succeeded" : "refused")
              << "\n  register calls: " << registerCalls.join(QLatin1Char(' ')).toStdString() << "\n";
    for (const QString &d : bot.dialogs())
        std::cout << "  " << d.toStdString() << "\n";
    for (const QString &m : messagesSince(0))
        std::cout << "  said: " << m.toStdString() << "\n";
    if (!saved) {
        EXPECT_FALSE(said.isEmpty()) << bot.report(QStringLiteral("a Save that neither succeeded nor said why")).toStdString();
        return;
    }
    const QStringList outside =
        recordsChangedOutside(linesBefore, testing_support::recordLines(fileBytes(job)), ownCodes, ownFields);
    std::string codes;
    for (const std::string &code : ownCodes)
        codes += " " + code;
    EXPECT_TRUE(outside.isEmpty()) << "records of windows the robot did not open changed (the windows' records:" << codes
                                   << "):\n  " << outside.join(QStringLiteral("\n  ")).toStdString() << "\n"
                                   << bot.report(QStringLiteral("the saved job")).toStdString();
    const ::testing::AssertionResult sendable = testing_support::JobIsSendable(job);
    EXPECT_TRUE(sendable) << bot.report(QStringLiteral("the saved job")).toStdString();
    const auto saved1 = jobFilesOf(jobFolder());
    if (!sendable)
        keepFiles(QStringLiteral("unsendable"), saved1);

    // A second Save without edits, and a close and reopen, change no file.
    from = DialogService::requests().size();
    EXPECT_TRUE(f->jobs()->File_Save()) << messagesSince(from).join(QLatin1Char('\n')).toStdString();
    const auto saved2 = jobFilesOf(jobFolder());
    EXPECT_EQ(changedFiles(saved1, saved2), QStringList())
        << bot.report(QStringLiteral("the second Save changed files")).toStdString();
    if (!changedFiles(saved1, saved2).isEmpty()) {
        keepFiles(QStringLiteral("first-save"), saved1);
        keepFiles(QStringLiteral("second-save"), saved2);
    }
    from = DialogService::requests().size();
    EXPECT_EQ(f->jobs()->File_Close(), 0) << messagesSince(from).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(f->jobs()->OpenJob(job), 0) << messagesSince(from).join(QLatin1Char('\n')).toStdString();
    const auto reopened = jobFilesOf(jobFolder());
    EXPECT_EQ(changedFiles(saved1, reopened), QStringList())
        << bot.report(QStringLiteral("the reopen changed files")).toStdString();
    if (!changedFiles(saved1, reopened).isEmpty()) {
        keepFiles(QStringLiteral("first-save"), saved1);
        keepFiles(QStringLiteral("reopened"), reopened);
    }
}

const char *const kSamples[] = {"ORV101.EDF", "ORV150.EDF", "ORVK203.EDF", "ORVK210.EDF", "ORVK220.EDF"};

std::vector<Part> parts()
{
    std::vector<Part> out;
    for (const char *sample : kSamples)
        for (int part = 0; part < kParts; ++part)
            out.push_back({sample, part});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Samples, RobotRun, ::testing::ValuesIn(parts()), [](const ::testing::TestParamInfo<Part> &info) {
    const std::string sample(info.param.sample);
    return sample.substr(0, sample.find('.')) + "_" + std::to_string(info.param.part);
});

// The dialogs of the main menus (not the ones that talk to a register or
// replace the job), each driven and closed, then Save as above.
class RobotMenus : public WindowFixture {};

TEST_F(RobotMenus, MainMenuDialogs)
{
    const RobotSettings run;
    orvik::TMainForm *f = openSample("ORVK203.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    QStringList registerCalls;
    f->jobs()->setCommCalls(noRegister(registerCalls));
    robot::Robot bot(run.seed, replayCommand(run), run.hangMs, run.waitMs);
    for (const char *name : {"AOption_Ascii", "AOption_Kanji", "AOption_Font", "AOption_FixedFont", "AOption_PrintFont",
                             "AOption_Column", "AOption_Directory", "AOption_BMP", "APrint_Setup", "ALoc_CommSet",
                             "ALoc_TerminalAdrs", "ALoc_Modem", "ALoc_Option", "ASearch_FindNew", "AHelp_About"}) {
        QAction *a = f->action(QLatin1String(name));
        ASSERT_NE(a, nullptr) << name;
        if (!a->isEnabled())
            continue;
        const QString dialog = QStringLiteral("ORVK203 ") + QLatin1String(name);
        bot.driveDialog(dialog, robot::Robot::mix(run.seed, dialog), run.events, [a] { a->trigger(); });
    }
    const std::size_t from = DialogService::requests().size();
    const bool saved = f->jobs()->File_Save();
    std::cout << bot.events() << " events, " << bot.dialogs().size() << " dialogs and menus answered\n";
    for (const QString &d : bot.dialogs())
        std::cout << "  " << d.toStdString() << "\n";
    if (!saved)
        EXPECT_FALSE(messagesSince(from).isEmpty()) << bot.report(QStringLiteral("a Save that neither succeeded nor said why")).toStdString();
    else
        EXPECT_TRUE(testing_support::JobIsSendable(jobFolder() + QStringLiteral("/ORVK203.EDF")));
}

// The up arrow of a spin box, where a user clicks it.
QPoint upArrow(QSpinBox *box)
{
    QStyleOptionSpinBox opt;
    opt.initFrom(box);
    opt.subControls = QStyle::SC_All;
    opt.buttonSymbols = box->buttonSymbols();
    opt.frame = box->hasFrame();
    opt.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    return box->style()->subControlRect(QStyle::CC_SpinBox, &opt, QStyle::SC_SpinBoxUp, box).center();
}

// The robot's double click ends with the button up: a spin box it double
// clicked steps twice and then stays, however long events run after it. A
// button left held made the key editor's line size spin on while the test
// saved, so a Save without edits, or the close after it, wrote the layout.
class RobotInput : public WindowFixture {};

TEST_F(RobotInput, DoubleClickOnASpinArrowStepsTwiceAndStops)
{
    QWidget window;
    auto *box = new QSpinBox(&window);
    box->setRange(0, 1000);
    box->resize(60, 24);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int steps = 0;
    QObject::connect(box, &QSpinBox::valueChanged, box, [&steps] { ++steps; });
    robot::doubleClick(box, Qt::LeftButton, upArrow(box));
    // Past the spin box's repeat threshold, events running all along.
    common::WaitMilliseconds(1200);
    EXPECT_EQ(box->value(), 2);
    EXPECT_EQ(steps, 2);
}

// A wait the robot's events do not cover (the test's own steps between
// windows) ends the run once it outlasts the wait limit, with the report:
// a dialog nobody answers by what it is and says, a thread that runs no
// event by the stack it waits in; never a silent hang until the time-out.
TEST_F(RobotInput, AWaitOutsideTheRobotsEventsIsNamedWithItsStack)
{
    EXPECT_EXIT(
        {
            robot::Robot bot(1, QStringLiteral("replay"), 5000, 300);
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Held"), QStringLiteral("Nobody answers this box"));
            box.exec();
        },
        ::testing::ExitedWithCode(3),
        "a dialog up for 300 ms with nobody at it .*QMessageBox \"Held\": Nobody answers this box.*"
        "the program's thread:.*QDialog::exec");
    EXPECT_EXIT(
        {
            robot::Robot bot(1, QStringLiteral("replay"), 5000, 300);
            std::this_thread::sleep_for(std::chrono::seconds(5));
        },
        ::testing::ExitedWithCode(3), "the program's thread ran no event for 300 ms.*the program's thread:.*sleep");
}

// A button clicked later by a timer, as a letter with Alt clicks it (the
// button goes down and a timer gives its click a tenth of a second later).
class ClickLater : public QObject {
public:
    ClickLater(QAbstractButton *button, QWidget *window) : button_(button), window_(window) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type t = event->type();
        auto *w = qobject_cast<QWidget *>(watched);
        if (!given_ && w && window_->isAncestorOf(w) && w != button_ &&
            (t == QEvent::KeyPress || t == QEvent::MouseButtonPress || t == QEvent::Wheel)) {
            given_ = true;
            button_->animateClick();
        }
        return false;
    }

private:
    QAbstractButton *button_;
    QWidget *window_;
    bool given_ = false;
};

// A dialog that the robot's last event opens through a click a timer gives
// later comes up while the robot still drives the window, however long the
// machine takes: the robot answers it before its drive ends. It came up in
// the test's next step before, where nobody was at it, and a loaded run
// failed with "a dialog up ... outside the robot's events".
TEST_F(RobotInput, ADialogTheLastEventOpensThroughALaterClickIsAnsweredWithinTheDrive)
{
    auto *window = new QWidget;
    window->resize(300, 120);
    auto *edit = new QLineEdit(window);
    edit->setGeometry(10, 10, 200, 24);
    auto *button = new QPushButton(QStringLiteral("&Pick"), window);
    // Too thin for the robot to pick: only the timer clicks it.
    button->setGeometry(10, 60, 80, 2);
    int opened = 0, answered = 0;
    QObject::connect(button, &QPushButton::clicked, window, [&opened, &answered, window] {
        ++opened;
        QMessageBox box(QMessageBox::Information, QStringLiteral("Pick"), QStringLiteral("Picked"), QMessageBox::Ok,
                        window);
        box.exec();
        ++answered;
    });
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    edit->setFocus();
    ClickLater later(button, window);
    qApp->installEventFilter(&later);
    robot::Robot bot(11, QStringLiteral("replay"), 5000, 60000);
    bot.drive(window, nullptr, QStringLiteral("later"), 11, 1);
    qApp->removeEventFilter(&later);
    const bool pending = button->isDown();
    const int answeredInDrive = answered;
    // Gone before anything else runs: a click still to come dies with it.
    delete window;
    EXPECT_FALSE(pending);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(answeredInDrive, 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The same double click on the key editor's line size arrow, then the user's
// File > Save: a second Save after events have run, and a close and reopen,
// write nothing.
TEST_F(RobotInput, KeyEditorSizeArrowDoubleClickedThenSaved)
{
    orvik::TMainForm *f = openSample("ORVK220.EDF");
    if (!f)
        GTEST_SKIP() << "no sample job in the program folder";
    job::EditorBase *keys = openFromMenu(*f, "AEdit_FlatKey");
    ASSERT_NE(keys, nullptr);
    // The key top mode shows the line sizes.
    auto *keyTops = keys->findChild<QAbstractButton *>(QStringLiteral("DispGrpItem1"));
    ASSERT_NE(keyTops, nullptr);
    QTest::mouseClick(keyTops, Qt::LeftButton);
    auto *size = keys->findChild<QSpinBox *>(QStringLiteral("UpDown1"));
    ASSERT_NE(size, nullptr);
    ASSERT_TRUE(size->isVisible());
    const int before = size->value();
    robot::doubleClick(size, Qt::LeftButton, upArrow(size));
    EXPECT_EQ(size->value(), before + 2);
    ASSERT_TRUE(f->jobs()->File_Save());
    const auto saved = jobFilesOf(jobFolder());
    common::WaitMilliseconds(1200);
    EXPECT_TRUE(f->jobs()->File_Save());
    EXPECT_EQ(changedFiles(saved, jobFilesOf(jobFolder())), QStringList());
    EXPECT_EQ(f->jobs()->File_Close(), 0);
    EXPECT_EQ(f->jobs()->OpenJob(jobFolder() + QStringLiteral("/ORVK220.EDF")), 0);
    EXPECT_EQ(changedFiles(saved, jobFilesOf(jobFolder())), QStringList());
}

}  // namespace
}  // namespace apptest
