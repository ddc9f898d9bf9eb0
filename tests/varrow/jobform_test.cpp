// The job form with recorded stand-ins for the conversion and the transfers.
#include "comm/jobform.h"
#include "comm/varrow.h"
#include "common/filelayer.h"
#include "common/ui/errorbox.h"
#include "dialogdriver.h"

#include <QDir>

namespace {

struct Call {
    char letter;
    int sub;
    QString file;
    bool fileExisted;
};

class JobFormTest : public vt::LibraryTest {
protected:
    static constexpr int kAbortAsClosed = 1000;  // a stand-in's result: 0, Abort clicked after it

    void SetUp() override
    {
        vt::LibraryTest::SetUp();
        varrow::TForm1::setTransferPause(0);
    }

    // Stand-ins: the conversion gives convertResult and writes the three outputs;
    // each transfer gives the next code of results (0 when they run out).
    varrow::TForm1::Steps steps(int convertResult, std::vector<int> results)
    {
        varrow::TForm1::Steps s;
        s.convert = [this, convertResult](int32_t, const QString &edf, const QString &sendFile, const QString &subFile,
                                          const QString &, intptr_t) {
            convertedEdf = edf;
            vt::writeBytes(sendFile, "send\r\n");
            vt::writeBytes(subFile, "sub\r\n");
            return convertResult;
        };
        auto queue = std::make_shared<std::vector<int>>(std::move(results));
        s.command = [this, queue](int32_t port, int32_t model, char letter, int32_t sub, const QString &file, const QString &,
                                  intptr_t) {
            calls.push_back({letter, sub, file, QFile::exists(file)});
            lastPort = port;
            lastModel = model;
            if (queue->empty())
                return 0;
            const int rc = queue->front();
            queue->erase(queue->begin());
            // The file went whole, and Abort was clicked as its window closed.
            if (rc == kAbortAsClosed) {
                common::ui::NoteAbortAfterJob();
                return 0;
            }
            return rc;
        };
        return s;
    }

    int run(int jobNo, int convertResult, std::vector<int> results)
    {
        const varrow::TForm1::Steps s = steps(convertResult, std::move(results));
        return varrow::runJobForm(jobNo, 3, 150, path("job.pnt"), path("job.edf"), 0, &s);
    }

    bool tempFilesLeft() const
    {
        return !QDir(dir.path()).entryList({QStringLiteral("~zelm*")}, QDir::Files).isEmpty();
    }

    std::vector<Call> calls;
    QString convertedEdf;
    int lastPort = 0;
    int lastModel = 0;
};

TEST_F(JobFormTest, PresetSendRunsThreeTransfersInOrder)
{
    EXPECT_EQ(run(1, 0, {}), 0);
    EXPECT_EQ(convertedEdf, path("job.edf"));
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].sub, 90);
    EXPECT_EQ(calls[1].sub, 91);
    EXPECT_EQ(calls[2].sub, 99);
    for (const Call &c : calls) {
        EXPECT_EQ(c.letter, 'S');
        EXPECT_TRUE(c.fileExisted);
    }
    EXPECT_EQ(calls[1].file, varrow::companionName(calls[0].file)) << "91 sends the companion of the sub file";
    EXPECT_EQ(lastPort, 3);
    EXPECT_EQ(lastModel, 150);
    EXPECT_FALSE(tempFilesLeft());
}

TEST_F(JobFormTest, PresetSendOutcomes)
{
    struct Case {
        int convert;
        std::vector<int> transfers;
        int result;
        size_t calls;
        bool partial;  // the register is said to hold part of the send
        const char *why;
    } cases[] = {
        {0, {39, 0, 0}, 0, 3, false, "an empty part is skipped"},
        {0, {0, 39, 39}, 0, 3, false, "every empty part is skipped"},
        {41, {}, 41, 0, false, "a failed conversion sends nothing"},
        {0, {3}, 3, 1, false, "the first failing transfer ends the job"},
        {0, {0, 5}, 5, 2, true, "the second transfer fails after the sub file went"},
        {0, {0, 0, 3}, 3, 3, true, "the last transfer times out after the sub file went"},
        {0, {0, 0, 4}, 4, 3, true, "the register is busy for the last transfer"},
        {0, {0, 0, 2}, 2, 3, true, "the last transfer is aborted after the sub file went"},
        {0, {2}, 2, 1, false, "aborted before anything went"},
        {0, {39, 2}, 2, 2, false, "aborted after an empty sub file and companion"},
    };
    for (const Case &c : cases) {
        calls.clear();
        common::ui::ClearPartialSend();
        EXPECT_EQ(run(1, c.convert, c.transfers), c.result) << c.why;
        EXPECT_EQ(calls.size(), c.calls) << c.why;
        EXPECT_FALSE(tempFilesLeft()) << c.why;
        EXPECT_EQ(qApp->property(common::ui::kPartialSendProperty).toBool(), c.partial) << c.why;
    }
}

// Abort clicked as a transfer's window closed (the transfer went whole) stops the
// transfers after it, and the register is said to hold part of the send; after
// the last one nothing is left to stop: the send went, and the click is left for
// the command that ran it.
TEST_F(JobFormTest, AnAbortAsATransfersWindowClosesStopsTheRest)
{
    struct Case {
        std::vector<int> transfers;
        int result;
        size_t calls;
        bool partial, leftForTheCommand;
        const char *why;
    } cases[] = {
        {{kAbortAsClosed}, 2, 1, true, false, "after the sub file"},
        {{0, kAbortAsClosed}, 2, 2, true, false, "after the companion"},
        {{39, kAbortAsClosed}, 2, 2, true, false, "after the companion, the sub file empty"},
        {{0, 0, kAbortAsClosed}, 0, 3, false, true, "after the last file"},
    };
    for (const Case &c : cases) {
        calls.clear();
        common::ui::ClearPartialSend();
        common::ui::NoteAbortAfterJob();  // an earlier command's is not this one's
        EXPECT_EQ(run(1, 0, c.transfers), c.result) << c.why;
        EXPECT_EQ(calls.size(), c.calls) << c.why;
        EXPECT_EQ(qApp->property(common::ui::kPartialSendProperty).toBool(), c.partial) << c.why;
        EXPECT_EQ(common::ui::TakeAbortAfterJob(), c.leftForTheCommand) << c.why;
        EXPECT_FALSE(tempFilesLeft()) << c.why;
    }
}

TEST_F(JobFormTest, SingleTransferJobs)
{
    struct Case {
        int job;
        char letter;
    } cases[] = {{3, 'S'}, {5, 'M'}, {6, 'B'}};
    for (const Case &c : cases) {
        calls.clear();
        EXPECT_EQ(run(c.job, 0, {4}), 4) << c.job;
        ASSERT_EQ(calls.size(), 1u) << c.job;
        EXPECT_EQ(calls[0].letter, c.letter);
        EXPECT_EQ(calls[0].sub, 90);
        EXPECT_EQ(calls[0].file, path("job.edf"));
    }
    calls.clear();
    EXPECT_EQ(run(9, 0, {}), 0) << "an unknown job runs nothing";
    EXPECT_TRUE(calls.empty());
}

TEST_F(JobFormTest, TheFormIsGoneWhenTheExportReturns)
{
    run(3, 0, {});
    EXPECT_EQ(varrow::Form1, nullptr);
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_NE(w->objectName(), QStringLiteral("Form1"));
}

TEST_F(JobFormTest, PresetReceiveConvertsThroughATemporaryFile)
{
    varrow::TForm1::Steps s = steps(0, {});
    QString converted;
    s.convertHex = [&](int32_t, const QString &data, const QString &edf, const QString &, intptr_t) {
        converted = data;
        vt::writeBytes(edf, "edf\r\n");
        return 0;
    };
    EXPECT_EQ(varrow::receivePreset(1, 150, 9999, path("out.edf"), path("job.pnt"), 0, false, s), 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].letter, 'Q');
    EXPECT_EQ(calls[0].sub, 9999);
    EXPECT_EQ(calls[0].file, converted) << "the received data is what gets converted";
    EXPECT_NE(calls[0].file, path("out.edf"));
    EXPECT_EQ(vt::fileBytes(path("out.edf")), QByteArray("edf\r\n"));
    EXPECT_FALSE(tempFilesLeft());
}

TEST_F(JobFormTest, PresetReceiveFailureLeavesTheEdfAlone)
{
    vt::writeBytes(path("out.edf"), "old\r\n");
    varrow::TForm1::Steps s = steps(0, {3});
    bool convertRan = false;
    s.convertHex = [&](int32_t, const QString &, const QString &, const QString &, intptr_t) {
        convertRan = true;
        return 0;
    };
    EXPECT_EQ(varrow::receivePreset(1, 150, 9999, path("out.edf"), path("job.pnt"), 0, false, s), 3);
    EXPECT_FALSE(convertRan);
    EXPECT_EQ(vt::fileBytes(path("out.edf")), QByteArray("old\r\n"));
    EXPECT_FALSE(tempFilesLeft());
}

// A receive that fails removes its data file itself; by then its name is free,
// and another program working in the same folder (an orvik, a register run) may
// have made its own work file of that name. The receive's end leaves that file
// alone: removed a second time, the other program would send whatever next
// stands under the name, or nothing.
TEST_F(JobFormTest, AFailedReceiveLeavesAnotherProgramsFileOfTheFreedNameAlone)
{
    varrow::TForm1::Steps s = steps(0, {});
    QString taken;
    s.command = [&](int32_t, int32_t, char, int32_t, const QString &file, const QString &, intptr_t) {
        common::RemoveWorkFile(file);   // as the receive does when it fails
        vt::writeBytes(file, "ANOTHER PROGRAM'S DATA\r\n");
        taken = file;
        return 3;
    };
    EXPECT_EQ(varrow::receivePreset(1, 150, 9999, path("out.edf"), path("job.pnt"), 0, false, s), 3);
    ASSERT_FALSE(taken.isEmpty());
    EXPECT_EQ(vt::fileBytes(taken), QByteArray("ANOTHER PROGRAM'S DATA\r\n"));
    QFile::remove(taken);
}

TEST_F(JobFormTest, RawPresetReceiveGoesStraightToTheOutput)
{
    varrow::TForm1::Steps s = steps(0, {});
    bool convertRan = false;
    s.convertHex = [&](int32_t, const QString &, const QString &, const QString &, intptr_t) {
        convertRan = true;
        return 0;
    };
    EXPECT_EQ(varrow::receivePreset(1, 200, 5, path("raw.dat"), path("job.pnt"), 0, true, s), 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].file, path("raw.dat"));
    EXPECT_FALSE(convertRan);
    EXPECT_FALSE(tempFilesLeft());
}

} // namespace
