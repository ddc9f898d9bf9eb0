// A library folder with the sample models, short protocol pauses, a settings
// file for port Com1 and the simulated register on a pseudo-terminal.
#pragma once

#include "comm/hostwindow.h"
#include "tests/common/uiapp.h"
#include "comm/jobform.h"
#include "comm/jobs/comsteps.h"
#include "comm/services.h"
#include "comm/varrow.h"
#include "common/filelayer.h"
#include "common/ui/dialogservice.h"
#include "simulator.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

namespace regjobs {

// Gives the job tests a throw-away environment: byte-exact file helpers, a watcher that presses
// Abort in the job window, and a fixture that prepares what a job reads. SetUp fills a temporary
// library folder, points the library at it, shortens the shared timings and writes the settings
// file. A test then calls startRegister before a job that talks to the line, because that call
// creates the simulator and publishes its device through the environment. Timings, library folder
// and that variable outlive a test object, so TearDown puts them back.
inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so a test that must tell an empty file from a
    // missing one also asks QFile::exists.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Truncate drops the old content, so a shorter text leaves no tail of a longer one; without
    // the Text flag CR LF and 0x1A go out as given.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// Lines of a text (any line end) joined again with CR LF; classic frames drop empty lines.
inline QByteArray crlfLines(const QByteArray &text, bool dropEmpty = false)
{
    QByteArray out;
    for (const std::string &line : common::SplitLines(std::string_view(text.constData(), size_t(text.size())))) {
        if (dropEmpty && line.empty())
            continue;
        // A last line without a line end gains one: "A\nB" becomes "A\r\nB\r\n".
        out += QByteArray::fromStdString(line) + "\r\n";
    }
    return out;
}

inline void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QDir source(from);
    // QFile::copy does not replace an existing file, so the target has to be a fresh folder.
    for (const QString &name : source.entryList(QDir::Files))
        QFile::copy(source.filePath(name), to + QLatin1Char('/') + name);
    // Without NoDotAndDotDot the recursion would enter the folder itself and its parent and not
    // end.
    for (const QString &name : source.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        copyTree(source.filePath(name), to + QLatin1Char('/') + name);
}

// Clicks the job window's Abort button once `when` holds.
// The two register series the jobs run against on the simulator.
struct Series {
    const char *name;
    int model;
    // Passed to the simulator's --family option; it has to fit the model, or the two sides speak
    // different protocols.
    const char *family;
    bool classic;
};
inline const Series kSeries[] = {{"classic", 101, "morv", true}, {"large", 203, "kelv", false}};

// Works from a timer because the export under test blocks the test body. It has to be created
// before that call, and it fires only while the job lets events run on this thread.
class AbortWhen {
public:
    explicit AbortWhen(std::function<bool()> when) : when_(std::move(when))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                // The condition is asked last, so it is evaluated only while a job window is
                // visible.
                if (w->objectName() != QLatin1String("TComDiag") || !w->isVisible() || !when_())
                    continue;
                // The window's state is read before the click, since the click may change or close
                // it.
                if (auto *abort = w->findChild<QPushButton *>(QStringLiteral("AbtBtn"))) {
                    if (auto *label = w->findChild<QLabel *>(QStringLiteral("LbSts2")))
                        caption = label->text();
                    if (auto *detail = w->findChild<QPushButton *>(QStringLiteral("DtlBtn")))
                        detailEnabled = detail->isEnabled();
                    if (auto *gauge = w->findChild<QWidget *>(QStringLiteral("Gauge1")))
                        gaugeShown = gauge->isVisible();
                    abort->click();
                    clicked = true;
                    timer_.stop();
                }
            }
        });
        timer_.start(20);
    }
    bool clicked = false;
    // The job window as it was when Abort was clicked.
    QString caption;
    // Starts as the opposite of what the send test expects, so a button that was never found fails
    // that test.
    bool detailEnabled = true;
    bool gaugeShown = false;

private:
    std::function<bool()> when_;
    QTimer timer_;
};

class RegisterJobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testing_support::HostApplication());
        ASSERT_TRUE(lib.isValid() && work.isValid());
        copyTree(QStringLiteral(ORVIK_SOURCE_DIR "/data/para"), lib.filePath("para"));
        copyTree(QStringLiteral(ORVIK_SOURCE_DIR "/data/InitData"), lib.filePath("InitData"));
        varrow::setLibraryFolder(lib.path());
        common::ui::DialogService::setScripted(true);
        common::ui::DialogService::clearScript();
        varrow::jobs::JobTimings &t = varrow::jobs::jobTimings();
        t.pollDelay = 50;
        t.ackDelay = 1;
        t.retryPause = 50;
        t.abortPause = 10;
        t.clearPause = 10;
        t.dateSeriesPause = 10;
        t.receiveTimeout = 2000;
        varrow::TForm1::setTransferPause(20);
        writeSettings();
    }
    void TearDown() override
    {
        sim.reset();
        // A default-constructed JobTimings also undoes values a single test changed, such as
        // pollDelay or receiveTimeout.
        varrow::jobs::jobTimings() = varrow::jobs::JobTimings();
        varrow::TForm1::setTransferPause(1500);
        varrow::setLibraryFolder(QString());
        qunsetenv("VARROW_SERIAL_DEVICES");
    }

    // Starts the simulated register and points port Com1 at it.
    void startRegister(QStringList args)
    {
        // On a second call the new simulator is built before the old one is destroyed; the
        // variable set below then names the new device.
        sim = std::make_unique<linktest::SimRegister>(args);
        ASSERT_TRUE(sim->started());
        qputenv("VARROW_SERIAL_DEVICES", "Com1=" + QFile::encodeName(sim->ptyPath()));
    }
    void writeSettings(const QByteArray &extra = {})
    {
        // The extra text follows the PORT line, so keys without a section header of their own land
        // in [Ports].
        writeAll(work.filePath("job.pnt"), "[Ports]\r\nPORT=Com1\r\n" + extra);
    }

    QString path(const char *name) const { return work.filePath(QLatin1String(name)); }
    // Returns a temporary that lives to the end of the calling expression, long enough for a
    // blocking export. Keep a copy where the name is needed longer.
    QByteArray arg(const char *name) const { return QFile::encodeName(path(name)); }
    QByteArray settings() const { return arg("job.pnt"); }
    QByteArray initData(int model) const
    {
        // Any model but 101 gets the large-register sample.
        const char *name = model == 101 ? "ORV101.EDF" : "ORVK203.EDF";
        return QFile::encodeName(lib.filePath(QStringLiteral("InitData/") + QLatin1String(name)));
    }
    // The converter's fixtures as model 42 (a classic register): its parameter
    // file copied into the library folder and named in the model index; the
    // memory image is classic.hex in kConvertData.
    static constexpr const char *kConvertData = ORVIK_SOURCE_DIR "/tests/convert/data/";
    void addClassicFixtureModel()
    {
        ASSERT_TRUE(QFile::copy(QLatin1String(kConvertData) + "classic.par", lib.filePath("para/classic.par")));
        QFile index(lib.filePath("para/para.idx"));
        // Append keeps the models already listed in the index.
        ASSERT_TRUE(index.open(QIODevice::Append));
        index.write("#42:C:TEST:STD:classic.par:none.dat\r\n");
    }
    bool tempFilesLeft() const { return !QDir(lib.path()).entryList({QStringLiteral("~zelm*")}, QDir::Files).isEmpty(); }

    QTemporaryDir lib;
    QTemporaryDir work;
    std::unique_ptr<linktest::SimRegister> sim;
};

} // namespace regjobs
