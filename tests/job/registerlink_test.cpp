// The send step and Get EDF of a single-register job through libvarrow.so's
// own exports, against the simulated register on a pseudo-terminal (large
// register, model 203 of the program folder's sample models).
#include "jobfixture.h"

#include "app/core/edffile.h"
#include "app/core/jobstate.h"
#include "app/job/commcommands.h"
#include "comm/varrow.h"
#include "common/filelayer.h"
#include "common/inifile.h"
#include "common/ui/dialogservice.h"
#include "common/ui/errorbox.h"
#include "simulator.h"

#include <QFile>

#include <memory>

using common::ui::DialogService;
using namespace jobtest;

namespace {

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The lines of a text joined again with CR LF, as the register stores them.
QByteArray crlfLines(const QByteArray& text)
{
    QByteArray out;
    for (const std::string& line : common::SplitLines(std::string_view(text.constData(), size_t(text.size()))))
        out += QByteArray::fromStdString(line) + "\r\n";
    return out;
}

// The part of an EDF before its trailer.
QByteArray records(const QByteArray& edf)
{
    const qsizetype end = edf.indexOf('\x1a');
    return end < 0 ? edf : edf.left(end);
}

class RegisterLinkTest : public JobFixture {
protected:
    static constexpr int kModel = 203;

    void SetUp() override
    {
        JobFixture::SetUp();
        edf_ = openJob(kModel, {{101, 405}, {}});
        settings_ = qpath("job.pnt");
        // The serial line, not the network.
        common::IniWriteString("Ports", "Port", "Com1", settings_);
        common::IniWriteString("Ports", "FTP", "0", settings_);
        common::IniWriteString("Ports", "PCServer", "0", settings_);
        sim_ = std::make_unique<linktest::SimRegister>(QStringList{"--family", "kelv"});
        ASSERT_TRUE(sim_->started());
        qputenv("VARROW_SERIAL_DEVICES", "Com1=" + QFile::encodeName(sim_->ptyPath()));
    }
    void TearDown() override
    {
        sim_.reset();
        qunsetenv("VARROW_SERIAL_DEVICES");
        JobFixture::TearDown();
    }
    QString qpath(const char* name) const { return path(QLatin1String(name)); }
    QByteArray arg(const char* name) const { return QFile::encodeName(qpath(name)); }

    // What the library's send conversion makes of an EDF: the value lines, their
    // companion and the send file, in the order they go to the register.
    QByteArray sendData(const char* edf)
    {
        const QString sub = qpath("conv.tmp");
        for (const char* name : {"conv.tmp", "convd.tmp", "conv.snd"})
            writeBytes(qpath(name), {});
        EXPECT_EQ(ecr_Convert_Preset_SendData(kModel, arg(edf), arg("conv.snd"), QFile::encodeName(sub), arg("job.pnt"), 0),
                  VARROW_OK);
        return readBytes(sub);
    }

    QString shown() const
    {
        QString all;
        for (const auto& r : DialogService::requests())
            all += r.text + QLatin1Char('\n');
        return all;
    }

    QString edf_, settings_;
    std::unique_ptr<linktest::SimRegister> sim_;
};

TEST_F(RegisterLinkTest, EditorSendReachesTheRegister)
{
    writeBytes(qpath("job.mod"), "0101:5/03\r\n0101:6/81\r\n");
    EXPECT_EQ(jobs_->SendEditedData(QString()), 0);
    EXPECT_EQ(errorBoxes(), 0) << shown().toStdString();

    const QByteArray received = sim_->storeFile(QStringLiteral("received.txt"));
    EXPECT_FALSE(QFile::exists(qpath("job.sed"))) << "sent, so no longer pending";
    EXPECT_FALSE(QFile::exists(qpath("job.mod")));
    EXPECT_NE(readFile(edf_).find("0101:5/03"), std::string::npos) << "the edits are in the job";

    // The register holds exactly what the conversion of the pending lines gives.
    writeBytes(qpath("pending.edf"), "0101:5/03\r\n0101:6/81\r\n");
    const QByteArray values = sendData("pending.edf");
    ASSERT_FALSE(values.isEmpty());
    EXPECT_TRUE(received.startsWith(crlfLines(values))) << received.constData();
    EXPECT_EQ(received, crlfLines(values) + crlfLines(readBytes(qpath("convd.tmp"))) + crlfLines(readBytes(qpath("conv.snd"))));

    // Nothing pending: the next Send does not reach the register.
    const int frames = int(sim_->received().size());
    EXPECT_EQ(jobs_->SendEditedData(QString()), 0);
    EXPECT_EQ(int(sim_->received().size()), frames);
}

TEST_F(RegisterLinkTest, GetEdfWritesTheRegistersDataAsAJobFile)
{
    // The register's value lines: the send conversion of a few setting records.
    const QByteArray lines = "0101:1/00\r\n0101:5/02\r\n0101:6/81\r\n0101:10/80\r\n";
    writeBytes(qpath("source.edf"), lines);
    const QByteArray values = sendData("source.edf");
    ASSERT_FALSE(values.isEmpty());
    sim_->putStoreFile(QStringLiteral("data.txt"), values);
    // The same lines converted without the register, for comparison.
    writeBytes(qpath("direct.txt"), values);
    ASSERT_EQ(ecr_Convert_Hex_Preset(kModel, arg("direct.txt"), arg("direct.edf"), arg("job.pnt"), 0), VARROW_OK);
    const QByteArray direct = records(readBytes(qpath("direct.edf")));
    ASSERT_TRUE(direct.contains("0101:6/81"));

    job::CommCommands commands(jobs_.get(), win_);
    modelAnswers_ = {kModel};
    DialogService::queueFileName(qpath("got"));
    commands.AComm_GetEDFExecute();
    EXPECT_EQ(errorBoxes(), 0) << shown().toStdString();
    const QByteArray got = readBytes(qpath("got.edf"));
    EXPECT_EQ(records(got), direct);
    EXPECT_TRUE(got.endsWith(QByteArray::fromStdString(orvik::EdfTrailer(kModel)))) << "a job file of the model";
    EXPECT_EQ(orvik::jobState().ModelCode, kModel);
}

// A classic register that holds only what the sample job sent it: its data
// come back whole but hold no end of the PLU area, and Get EDF says so instead
// of that the file was not found; no job file is made.
TEST_F(RegisterLinkTest, GetEdfOfClassicDataWithoutThePluAreaEndSaysSo)
{
    // Large frames: each received frame waits out the acknowledge pause.
    sim_ = std::make_unique<linktest::SimRegister>(QStringList{"--family", "morv", "--frame-size", "4000"});
    ASSERT_TRUE(sim_->started());
    qputenv("VARROW_SERIAL_DEVICES", "Com1=" + QFile::encodeName(sim_->ptyPath()));
    const QByteArray sample = QFile::encodeName(QStringLiteral(ORVIK_BIN_DIR "/InitData/ORV150.EDF"));
    ASSERT_EQ(ecr_Put_Preset(1, 150, sample.constData(), arg("job.pnt"), 0), VARROW_OK);
    const QByteArray memory = sim_->storeFile(QStringLiteral("received.txt"));
    ASSERT_FALSE(memory.isEmpty());
    sim_->putStoreFile(QStringLiteral("data.txt"), memory);

    job::CommCommands commands(jobs_.get(), win_);
    modelAnswers_ = {150};
    DialogService::queueFileName(qpath("got"));
    commands.AComm_GetEDFExecute();
    EXPECT_EQ(errorBoxes(), 1);
    EXPECT_TRUE(shown().contains(QStringLiteral("The received data hold no end of the PLU area"))) << shown().toStdString();
    EXPECT_FALSE(shown().contains(QStringLiteral("Receive File Not Found"))) << shown().toStdString();
    EXPECT_FALSE(QFile::exists(qpath("got.edf")));

    // Data that never came are still reported as not found.
    DialogService::clearScript();
    QFile::remove(qpath("missing.hex"));
    EXPECT_EQ(ecr_Convert_Hex_Preset(150, arg("missing.hex"), arg("none.edf"), arg("job.pnt"), 0),
              VARROW_RECEIVE_FILE_MISSING);
    common::ui::ShowErrorCode(VARROW_RECEIVE_FILE_MISSING, nullptr);
    EXPECT_TRUE(shown().contains(QStringLiteral("Receive File Not Found"))) << shown().toStdString();
}

TEST_F(RegisterLinkTest, DateAndTimeAndTheRamImageOutAndBack)
{
    job::CommCommands commands(jobs_.get(), win_);
    commands.AComm_SetTimeDateExecute();
    EXPECT_EQ(errorBoxes(), 0) << shown().toStdString();
    EXPECT_TRUE(sim_->storeFile(QStringLiteral("clock.txt")).startsWith("190,1,")) << "the job's register clock set";

    QByteArray image;
    for (int i = 0; i < 12; ++i)
        image += ":10" + QByteArray::number(0x1000 + i * 16, 16).toUpper() + "00" + QByteArray(32, char('0' + i % 10)) + "5A\r\n";
    sim_->putStoreFile(QStringLiteral("ram.txt"), image);
    modelAnswers_ = {kModel};
    DialogService::queueFileName(qpath("ram"));
    commands.AComm_GetRAMExecute();
    EXPECT_EQ(errorBoxes(), 0) << shown().toStdString();
    const QByteArray got = readBytes(qpath("ram.hex"));
    EXPECT_EQ(records(got), image);

    // The file received goes back as it came, its model read from its trailer.
    DialogService::queueFileName(qpath("ram.hex"));
    commands.AComm_SendRAMExecute();
    EXPECT_EQ(errorBoxes(), 0) << shown().toStdString();
    EXPECT_EQ(modelQuestions_, 1) << "only the receive asked for the model";
    const QByteArray back = sim_->storeFile(QStringLiteral("received.txt"));
    // The image's records reach the register, and nothing after them.
    EXPECT_EQ(back, image);
}

}  // namespace
