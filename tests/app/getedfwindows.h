// Get ECR Preset Data and Get ECR RAM Data through the real menu actions, file
// dialogs, model choice and message boxes, from the simulated register on a
// pseudo-terminal: the register holding the large sample's clerks, the link
// of a settings file, and a look at the job while the register is held
// mid-transfer.
#pragma once

#include "replacedjob.h"

#include "../samples/registerimage.h"
#include "comm/varrow.h"
#include "common/inifile.h"
#include "simulator.h"

#include <QLockFile>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace apptest {

// The first clerk of the large sample, pending under another name.
inline const std::string kPendingLargeClerk =
    "7001:1/NFOREIGN\tR0001\tC00000000\tK00\tE0\tO0\tY00/00/00/00/\tJ0000\tP00/00/00/00/\tG00/00/00/00/\tF00/00/00/00/\r\n";

class GetEdfWindows : public ReplacedJobWindows {
protected:
    void TearDown() override
    {
        sim_.reset();
        qunsetenv("VARROW_SERIAL_DEVICES");
        ReplacedJobWindows::TearDown();
    }
    // The link of the settings file on the serial port.
    void onPort(const QString &settings, const char *port)
    {
        common::IniWriteString("Ports", "Port", port, path(settings));
        common::IniWriteString("Ports", "FTP", "0", path(settings));
        common::IniWriteString("Ports", "PCServer", "0", path(settings));
    }
    // The large register on Com1 (Com2 leads nowhere), holding what the send of
    // the sample's clerks gave it; false when it does not start.
    bool registerHoldingClerks(const char *sample, int frameSize = 4000)
    {
        std::string clerks;
        for (const std::string &line : common::SplitLines(sampleBytes(sample)))
            if (line.rfind("7001:", 0) == 0)
                clerks += line + "\r\n";
        writeFile(QStringLiteral("held.edf"), clerks);
        for (const char *name : {"held.tmp", "heldd.tmp", "held.snd"})
            writeFile(QLatin1String(name), {});
        if (ecr_Convert_Preset_SendData(203, spath(QStringLiteral("held.edf")).c_str(), spath(QStringLiteral("held.snd")).c_str(),
                                        spath(QStringLiteral("held.tmp")).c_str(), spath(QStringLiteral("orvik.ini")).c_str(), 0)
            != VARROW_OK)
            return false;
        QByteArray data;
        for (const char *name : {"held.tmp", "heldd.tmp", "held.snd"}) {
            for (const std::string &line : common::SplitLines(readFile(QLatin1String(name))))
                data += QByteArray::fromStdString(line) + "\r\n";
            QFile::remove(path(QLatin1String(name)));
        }
        QFile::remove(path(QStringLiteral("held.edf")));
        sim_ = std::make_unique<linktest::SimRegister>(QStringList{QStringLiteral("--family"), QStringLiteral("kelv"),
                                                                       QStringLiteral("--frame-size"), QString::number(frameSize)});
        if (!sim_->started())
            return false;
        sim_->putStoreFile(QStringLiteral("data.txt"), data);
        qputenv("VARROW_SERIAL_DEVICES",
                "Com1=" + QFile::encodeName(sim_->ptyPath()) + ";Com2=/nonexistent/tty-of-the-get-test");
        return true;
    }
    // Get ECR Preset Data (or the receive of action) of model 203 into the job
    // named; the boxes that come up are answered in turn, the texts of those
    // answered returned.
    QStringList getEdf(orvik::TMainForm &f, const QString &job, std::deque<QMessageBox::StandardButton> answers,
                       const char *action = "AComm_GetEDF")
    {
        ModelAnswer choice(QStringLiteral("ORV-K203"));
        FileDialogAnswer name(path(job));
        BoxAnswers boxes(std::move(answers));
        // A box none of the answers is for (a link error on a busy machine)
        // is closed after a while and named, so that the test fails instead
        // of waiting on it.
        QStringList unexpected;
        QPointer<QMessageBox> waiting;
        int waited = 0;
        QTimer late;
        late.setInterval(500);
        QObject::connect(&late, &QTimer::timeout, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!boxes.done() || !box || !box->isVisible()) {
                waited = 0;
                return;
            }
            waited = box == waiting ? waited + 1 : 1;
            waiting = box;
            if (waited < 20)
                return;
            unexpected << box->text();
            box->done(QMessageBox::Cancel);
        });
        late.start();
        f.action(QLatin1String(action))->trigger();
        EXPECT_TRUE(choice.done());
        EXPECT_TRUE(name.done());
        EXPECT_TRUE(boxes.done()) << boxes.texts.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(unexpected.join(QLatin1Char('|')).toStdString(), "");
        return boxes.texts;
    }
    // RAM.hex: the memory of a classic 150 register that took the send of the
    // job given; false without the model's parameter file.
    bool writeRamImage(const std::string &job)
    {
        std::string pam;
        if (!common::ReadFileBytes(QStringLiteral(ORVIK_BIN_DIR "/para/ORV150.PAM"), pam))
            return false;
        writeFile(QStringLiteral("mem.edf"), job);
        for (const char *name : {"mem.tmp", "memd.tmp", "mem.snd"})
            writeFile(QLatin1String(name), {});
        EXPECT_EQ(ecr_Convert_Preset_SendData(150, spath(QStringLiteral("mem.edf")).c_str(), spath(QStringLiteral("mem.snd")).c_str(),
                                              spath(QStringLiteral("mem.tmp")).c_str(), spath(QStringLiteral("orvik.ini")).c_str(), 0),
                  VARROW_OK);
        std::string send, list;
        for (const char *name : {"mem.tmp", "memd.tmp", "mem.snd"}) {
            for (const std::string &line : common::SplitLines(readFile(QLatin1String(name))))
                (line.rfind(':', 0) == 0 ? send : list) += line + "\r\n";
        }
        samples::ClassicRegister reg(150, samples::readDescriptors(pam));
        reg.loadListFile(list);
        reg.loadSendFile(send);
        writeFile(QStringLiteral("RAM.hex"), reg.dataLines());
        return true;
    }
    // Whether the register was asked for anything.
    bool registerAsked() const { return sim_ && !sim_->received().isEmpty(); }
    // What another orvik meets while the register is held mid-transfer (once
    // it has taken a few frames): whether the job's lock was free to take, the
    // process named in it, and whether a second orvik started on the job then
    // takes it.
    struct MidTransfer {
        bool seen = false, lockFree = false, otherTookIt = false;
        qint64 holder = 0;
    };
    std::unique_ptr<MidTransfer> watchMidTransfer(const QString &job)
    {
        // The register's log is read every 10 ms: its frames come far slower.
        return watchWhile(job, [this] { return sim_->received().size() >= 3; },
                          [this](bool on) { sim_->hold(on); }, 10);
    }
    // The same once started() says the work runs; hold(true) and hold(false)
    // around the look. started() is asked every interval ms.
    std::unique_ptr<MidTransfer> watchWhile(const QString &job, std::function<bool()> started,
                                            std::function<void(bool)> hold = {}, int interval = 0)
    {
        auto seen = std::make_unique<MidTransfer>();
        auto *timer = new QTimer(form_.get());
        // By default every pass of the event loop: a short conversion passes
        // through it only a few times.
        timer->setInterval(interval);
        QObject::connect(timer, &QTimer::timeout, [=, this, m = seen.get()] {
            if (m->seen || !started())
                return;
            m->seen = true;
            timer->stop();
            if (hold)
                hold(true);
            QLockFile probe(path(QFileInfo(job).completeBaseName() + QStringLiteral(".lck")));
            m->lockFree = probe.tryLock(0);
            probe.unlock();
            m->holder = holder();
            m->otherTookIt = launchOther(path(job)) && otherTakesTheJob(3000);
            if (hold)
                hold(false);
        });
        timer->start();
        return seen;
    }

    std::unique_ptr<linktest::SimRegister> sim_;
};

} // namespace apptest
