// Register jobs through the exports against the simulated register: a classic
// model (101) and a large-register model (203).
#include "jobsfixture.h"

#include "../common/windowcheck.h"
#include "common/ui/errorbox.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QStringList>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>

using namespace regjobs;

namespace {


// Runs jobs through the exported calls and checks three things: the returned status, the files on
// the PC, and what the simulated register received or stored. A test usually writes its input
// files, starts a register with the faults it wants, fills the register's store and then makes the
// blocking call. Each startRegister replaces the simulator, so the store has to be filled after it
// and fault counting begins anew. Dialogs and Abort are driven by timers set up before the call.
// The helpers here derive the expected transfer data from the same conversion export.
class RegisterJobs : public RegisterJobTest {
protected:
    // The converter's send data of a model's initial-data EDF: sub file, its "d"
    // companion and the send file.
    struct SendData {
        // Held in the order in which a preset send transmits them.
        QByteArray sub, companion, send;
    };
    // The model's initial data; for the classic model its setting records (the
    // tagged records of the classic sample do not convert).
    QByteArray edf(int model)
    {
        if (model != 101)
            return initData(model);
        // The sample has to hold the 0x1A byte that ends its text; the lines before it are
        // filtered and the rest is kept.
        const QByteArray data = readAll(QFile::decodeName(initData(model)));
        const int end = int(data.indexOf('\x1a'));
        QByteArray out;
        // The first four characters decide: "0101:1/00" reads as 101 and stays, a line beginning
        // with 6500 or higher goes. Lines of four characters or fewer, blank ones included, are
        // dropped too.
        for (const QByteArray &line : data.left(end).split('\n'))
            if (line.size() > 4 && line.left(4).toInt() < 6500)
                out += line.trimmed() + "\r\n";
        // The tail from 0x1A on is put back unchanged behind the filtered lines.
        writeAll(path("classic.edf"), out + data.mid(end));
        return arg("classic.edf");
    }
    SendData convert(int model)
    {
        const QString sub = path("conv.tmp");
        const QString companion = varrow::companionName(sub);
        // The output files are emptied first, so bytes of an earlier conversion in the same test
        // cannot pass for this one's result.
        writeAll(sub, {});
        writeAll(companion, {});
        writeAll(path("conv.snd"), {});
        // An ASSERT needs a void function, so a failed conversion is recorded here and the caller
        // goes on with whatever the files hold. That is why callers check their data for
        // emptiness.
        EXPECT_EQ(ecr_Convert_Preset_SendData(model, edf(model), arg("conv.snd"), QFile::encodeName(sub), settings(), 0),
                  VARROW_OK);
        return {readAll(sub), readAll(companion), readAll(path("conv.snd"))};
    }
    // What the register sends for a preset receive: the data the send conversion
    // makes for the register's memory (classic) or value lines (large register).
    QByteArray registerPreset(const Series &s)
    {
        const SendData data = convert(s.model);
        return s.classic ? data.send : data.sub;
    }
};

// The expected EDF is not stored anywhere: the same preset bytes are converted once directly and
// once after travelling over the line, and both files have to agree.
TEST_F(RegisterJobs, GetPresetGivesTheEdfOfTheRegistersData)
{
    // The classic register's memory image and its parameter file come from the
    // converter's fixtures (model 42 added to the model index).
    const QString convertData = QLatin1String(kConvertData);
    // An ASSERT inside a helper leaves only that helper; this wrapper ends the test as well if
    // model 42 could not be added.
    ASSERT_NO_FATAL_FAILURE(addClassicFixtureModel());

    struct Case {
        Series series;
        QByteArray preset;
    } cases[] = {{{"classic", 42, "morv", true}, readAll(convertData + "classic.hex")},
                 {kSeries[1], registerPreset(kSeries[1])}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.series.name);
        ASSERT_FALSE(c.preset.isEmpty());
        writeAll(path("direct.txt"), c.preset);
        ASSERT_EQ(ecr_Convert_Hex_Preset(c.series.model, arg("direct.txt"), arg("direct.edf"), settings(), 0), VARROW_OK);

        // The small frame size is there to make the data travel in several frames, so that joining
        // them is tested too.
        startRegister({"--family", c.series.family, "--frame-size", "120"});
        sim->putStoreFile("data.txt", c.preset);
        EXPECT_EQ(ecr_Get_Preset(1, c.series.model, 9999, arg("got.edf"), settings(), 0), VARROW_OK);
        EXPECT_EQ(readAll(path("got.edf")), readAll(path("direct.edf")));
        // Two missing or empty files would also compare equal; more than three line ends show that
        // records really arrived.
        EXPECT_GT(readAll(path("got.edf")).count('\n'), 3);
        EXPECT_FALSE(tempFilesLeft());
        if (!c.series.classic) {
            // The large register's data as it comes, without conversion.
            EXPECT_EQ(ecr_Get_PresetData(1, c.series.model, 9999, arg("raw.txt"), settings(), 0), VARROW_OK);
            // The raw call does no conversion, but its line ends come out as CR LF, so the
            // expected text is brought to the same form.
            EXPECT_EQ(readAll(path("raw.txt")), crlfLines(c.preset));
        }
    }
}

TEST_F(RegisterJobs, PutPresetSendsSubFileCompanionAndSendFileInOrder)
{
    for (const Series &s : kSeries) {
        SCOPED_TRACE(s.name);
        const SendData data = convert(s.model);
        // The order of the three parts matters, as the register's file is compared as a whole. For
        // the classic series empty lines are left out of the expectation, because its frames do
        // not carry them.
        const QByteArray expected = crlfLines(data.sub, s.classic) + crlfLines(data.companion, s.classic)
                                    + crlfLines(data.send, s.classic);
        // Guards against a failed conversion, where an empty expectation would match a register
        // that got nothing.
        ASSERT_FALSE(expected.isEmpty());

        startRegister({"--family", s.family});
        EXPECT_EQ(ecr_Put_Preset(1, s.model, edf(s.model), settings(), 0), VARROW_OK);
        EXPECT_EQ(sim->storeFile("received.txt"), expected);
        EXPECT_FALSE(tempFilesLeft());
    }
}

// A call from a thread other than the application's is refused at once with 1 (the
// link cannot start there) and sends nothing; calls from the application's thread,
// before and after, run as usual. The wait for the other thread is bounded, so a
// call that never returns fails the test instead of holding up the run.
TEST_F(RegisterJobs, ACallFromAnotherThreadIsRefusedAtOnce)
{
    const QByteArray init = readAll(QFile::decodeName(initData(203)));
    const qsizetype end = init.indexOf('\x1a');
    // Five records keep the send short. The join restores the line feeds taken by the split, the
    // added one closes the fifth record, and the 0x1A tail follows.
    writeAll(path("five.edf"), init.left(end).split('\n').mid(0, 5).join('\n') + "\n" + init.mid(end));
    startRegister({"--family", "kelv"});

    // This first send from the application's thread is the reference for the one made after the
    // refused call.
    ASSERT_EQ(ecr_Put_Preset(1, 203, arg("five.edf"), settings(), 0), VARROW_OK);
    const QByteArray sent = sim->storeFile("received.txt");
    ASSERT_FALSE(sent.isEmpty());
    // Taken after the good send, so one more frame from the other thread would change the count.
    const qsizetype frames = sim->received().size();

    struct Outcome {
        // Set after rc, so once the waiting loop sees it, the result is final.
        std::atomic<bool> done{false};
        std::atomic<int> rc{-1};
    };
    // The outcome is shared with the thread, which may outlive this test if it hangs.
    auto outcome = std::make_shared<Outcome>();
    // The thread captures these arrays by value, so the pointers given to the export stay valid
    // even if the test has already ended.
    const QByteArray edf = arg("five.edf"), pnt = settings();
    QElapsedTimer clock;
    clock.start();
    // Detached, because a join would hold up the run when the call hangs, and destroying a
    // joinable thread ends the program.
    std::thread([outcome, edf, pnt] {
        outcome->rc = ecr_Put_Preset(1, 203, edf.constData(), pnt.constData(), 0);
        outcome->done = true;
    }).detach();
    // This loop sleeps without handling events, so a call that needed the application's thread to
    // serve it would run into the 10 second bound.
    while (!outcome->done && clock.elapsed() < 10000)
        QThread::msleep(10);
    ASSERT_TRUE(outcome->done) << "the call from the other thread did not return";
    EXPECT_EQ(outcome->rc, VARROW_PORT_OPEN);
    // Much tighter than the loop's bound: the call has to be refused, not merely time out.
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(sim->received().size(), frames) << "nothing is sent from the other thread";

    // The application's thread goes on as before.
    sim->putStoreFile("received.txt", {});
    // The register's file was emptied just before, since the register appends. Equal bytes show
    // that the refused call left nothing behind that disturbs the next job.
    EXPECT_EQ(ecr_Put_Preset(1, 203, arg("five.edf"), settings(), 0), VARROW_OK);
    EXPECT_EQ(sim->storeFile("received.txt"), sent);
}

TEST_F(RegisterJobs, RamImageOutAndBack)
{
    QByteArray image;
    // Builds 40 records at addresses 1000 to 1270, 16 bytes apart. The data digit changes from
    // record to record, so a lost or swapped one shows. The last byte is a constant, not a
    // computed checksum. The addresses stay below 8000, out of reach of the bank shift tested
    // further down.
    for (int i = 0; i < 40; ++i)
        image += ":10" + QByteArray::number(0x1000 + i * 16, 16).toUpper() + "00" + QByteArray(32, char('0' + i % 10)) + "5A\r\n";
    for (const Series &s : kSeries) {
        SCOPED_TRACE(s.name);
        startRegister({"--family", s.family, "--frame-size", "100"});
        // The two series serve a memory image from different store files, so the image goes where
        // the chosen series looks for it.
        sim->putStoreFile(s.classic ? "data.txt" : "ram.txt", image);
        EXPECT_EQ(ecr_Get_RamData(1, s.model, arg("ram.hex"), settings(), 0), VARROW_OK);
        EXPECT_EQ(readAll(path("ram.hex")), image);
        // Sends back the file just received, so the comparison below covers both directions.
        EXPECT_EQ(ecr_Put_RamData(1, s.model, arg("ram.hex"), settings(), 0), VARROW_OK);
        EXPECT_EQ(sim->storeFile("received.txt"), image);
        const QByteArray head = s.classic ? "\x01M-C" : "\x01M-L";
        // The very first frame is left out and the others are joined, so the head is found
        // whichever of them carries it.
        EXPECT_TRUE(sim->received().last(sim->received().size() - 1).join().contains(head));

        // The image as the main program keeps it, finished with a job file's
        // trailer: the register gets the image's lines and nothing after them.
        writeAll(path("ram.hex"), image + "\x1a" + QByteArray::number(s.model).rightJustified(4, '0'));
        // For model 101 the trailer is 0x1A and "0101"; if it went out, the register's file would
        // end with it.
        EXPECT_EQ(ecr_Put_RamData(1, s.model, arg("ram.hex"), settings(), 0), VARROW_OK);
        EXPECT_EQ(sim->storeFile("received.txt"), image + image) << "the register appends what it is sent";
    }
}

TEST_F(RegisterJobs, ClassicRamImageBankByteRestoredAndShiftedBack)
{
    // Records at 0x8000 and above carry their bank one higher on the register's side.
    const QByteArray onRegister = ":02800005AABB14\r\n:021000000102EB\r\n";
    // Only the first record differs, as its address is 8000: the byte after the address goes from
    // 05 to 04 and the checksum from 14 to 15, which keeps the record's sum at zero. The record at
    // 1000 is the same on both sides.
    const QByteArray onPc = ":02800004AABB15\r\n:021000000102EB\r\n";
    startRegister({"--family", "morv"});
    sim->putStoreFile("data.txt", onRegister);
    EXPECT_EQ(ecr_Get_RamData(1, 50, arg("ram.hex"), settings(), 0), VARROW_OK);
    EXPECT_EQ(readAll(path("ram.hex")), onPc);
    // The send has to undo the change in the received file, bank byte and checksum alike, to give
    // the register its own bytes again.
    EXPECT_EQ(ecr_Put_RamData(1, 50, arg("ram.hex"), settings(), 0), VARROW_OK);
    EXPECT_EQ(sim->storeFile("received.txt"), onRegister);
}

TEST_F(RegisterJobs, SendFramesFollowTheBlockLimits)
{
    struct Case {
        Series series;
        int lineLength;
        int lines;
        // Frames the register should see. Five lines of 200 go as 2, 2 and 1, hence 3. For the
        // large register 113 characters and CR LF make 115, two of them exactly 230, so four lines
        // fill 2 frames.
        int dataFrames;
        const char *why;
    } cases[] = {
        {kSeries[0], 200, 5, 3, "two 200-character lines and their CR (402) per classic frame"},
        {kSeries[0], 600, 2, 2, "a line over the limit goes alone"},
        {kSeries[1], 100, 5, 3, "two 100-character lines and their CR LF (204) per large-register frame"},
        {kSeries[1], 113, 4, 2, "exactly 230 characters in a frame"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        QByteArray lines;
        // Each line repeats its own letter, so lines merged, lost or out of order show in the
        // register's file.
        for (int i = 0; i < c.lines; ++i)
            lines += QByteArray(c.lineLength, char('a' + i)) + "\r\n";
        writeAll(path("data.snd"), lines);
        startRegister({"--family", c.series.family});
        EXPECT_EQ(cmEcrCom(1, c.series.model, 'S', 90, arg("data.snd"), settings(), 0), VARROW_OK);
        int frames = 0;
        // Length tells data frames from the short control frames: the smallest data frame here
        // carries a line of 100 characters.
        for (const QByteArray &frame : sim->received())
            if (frame.size() > 50)
                ++frames;
        EXPECT_EQ(frames, c.dataFrames);
        // However the lines are grouped into frames, the register's file has to hold them
        // unchanged.
        EXPECT_EQ(sim->storeFile("received.txt"), lines);
    }
}

TEST_F(RegisterJobs, RefusedEnquiryIsTriedAgain)
{
    writeAll(path("data.snd"), "LINE 1\r\nLINE 2\r\n");
    for (const Series &s : kSeries) {
        SCOPED_TRACE(s.name);
        // The three tries of the first enquiry are refused; the step's second attempt gets through.
        startRegister({"--family", s.family, "--fault", "eot@1-3"});
        // The job still ends with 0, because refusals are used up inside the step and do not reach
        // the caller.
        EXPECT_EQ(cmEcrCom(1, s.model, 'S', 90, arg("data.snd"), settings(), 0), VARROW_OK);
        // Exactly one copy: the repeated enquiries must not make the data go out twice.
        EXPECT_EQ(sim->storeFile("received.txt"), "LINE 1\r\nLINE 2\r\n");
    }
    // A register that refuses every enquiry: busy after the step's three attempts.
    startRegister({"--family", "morv", "--fault", "eot@*"});
    EXPECT_EQ(cmEcrCom(1, 101, 'S', 90, arg("data.snd"), settings(), 0), VARROW_ECR_BUSY);
    int enquiries = 0;
    // An enquiry ends with ENQ (0x05), so other control frames do not count.
    for (const QByteArray &frame : sim->received())
        if (frame.endsWith('\x05'))
            ++enquiries;
    EXPECT_EQ(enquiries, 9) << "three attempts of three tries";
}

TEST_F(RegisterJobs, DateAndTimeSet)
{
    startRegister({"--family", "kelv"});
    EXPECT_EQ(ecr_SetDateTime(1, 203, settings(), 0), VARROW_OK);
    EXPECT_TRUE(sim->storeFile("clock.txt").startsWith("190,1,"));

    // A classic register that takes only the third format is offered them in turn.
    startRegister({"--family", "morv", "--date-accept", "2"});
    // The simulator's option counts from 0, so 2 stands for the third format; success shows that
    // the job went on after two refusals.
    EXPECT_EQ(ecr_SetDateTime(1, 101, settings(), 0), VARROW_OK);
    const QByteArray clock = sim->storeFile("clock.txt");
    // A letter and six digits take the indexes 0 to 6, which puts the CR at 7; a date with a
    // four-digit year would move it to 9.
    EXPECT_EQ(clock.indexOf('\r'), 7) << "D yymmdd";
    EXPECT_TRUE(clock.contains("\rL"));

    // Model 0: the classic date frame first; a register that takes it ends the job.
    startRegister({"--family", "morv"});
    EXPECT_EQ(ecr_SetDateTime(1, 0, settings(), 0), VARROW_OK);
    EXPECT_TRUE(sim->storeFile("clock.txt").startsWith('D'));
}

TEST_F(RegisterJobs, MacAddressSent)
{
    writeAll(path("mac.txt"), "0011223344AB\r\n");
    startRegister({"--family", "kelv"});
    EXPECT_EQ(ecr_Put_MacAdd(1, 203, arg("mac.txt"), settings(), 0), VARROW_OK);
    // Only the start is compared, so whatever line end is stored behind the address does not
    // matter.
    EXPECT_TRUE(sim->storeFile("mac.txt").startsWith("0011223344AB"));
}

TEST_F(RegisterJobs, XZAndFReportsReceived)
{
    // Twelve lines with different numbers, well over the frame size of 60 set below, so the report
    // has to be put together from several frames.
    QByteArray report;
    for (int i = 1; i <= 12; ++i)
        report += "LINE " + QByteArray::number(i) + ",TOTAL," + QByteArray::number(i * 125) + "\r\n";
    for (const Series &s : kSeries) {
        SCOPED_TRACE(s.name);
        startRegister({"--family", s.family, "--frame-size", "60"});
        // The store name carries the report letter and a two-digit number. In the calls below the
        // third argument selects the letter (1 for X, 2 for Z, 3 for F) and the fourth the number.
        sim->putStoreFile("report_X01.txt", report);
        sim->putStoreFile("report_Z02.txt", "Z REPORT\r\n" + report);
        EXPECT_EQ(ecr_Get_Report(1, s.model, 1, 1, arg("x.rep"), settings(), 0), VARROW_OK);
        EXPECT_EQ(readAll(path("x.rep")), report);
        EXPECT_EQ(ecr_Get_Report(1, s.model, 2, 2, arg("z.rep"), settings(), 0), VARROW_OK);
        EXPECT_EQ(readAll(path("z.rep")), "Z REPORT\r\n" + report);
        // The flash report: the classic register's number 03, the large register's one report.
        sim->putStoreFile(s.classic ? "report_F03.txt" : "report_F00.txt", "F REPORT\r\n" + report);
        // Old content shows that a received report replaces the file and is not added to it.
        writeAll(path("f.rep"), "old");
        EXPECT_EQ(ecr_Get_Report(1, s.model, 3, 3, arg("f.rep"), settings(), 0), VARROW_OK);
        EXPECT_EQ(readAll(path("f.rep")), "F REPORT\r\n" + report);
        // An empty report: the register's end frame comes first.
        writeAll(path("e.rep"), "old");
        // No report_X05.txt was put into the store, so the register has nothing to send. The job
        // still ends with 0 and the old text has to go.
        EXPECT_EQ(ecr_Get_Report(1, s.model, 1, 5, arg("e.rep"), settings(), 0), VARROW_OK);
        EXPECT_EQ(readAll(path("e.rep")), QByteArray());
        // Needed beside the comparison above, because a missing file would read as empty too.
        EXPECT_TRUE(QFile::exists(path("e.rep")));
    }
}

TEST_F(RegisterJobs, ClearRequestOnlyForTheLargeRegister)
{
    startRegister({"--family", "kelv"});
    // Both series return 0 for this letter, so the status proves nothing alone; the marker file in
    // the register's store shows whether the request arrived.
    EXPECT_EQ(cmEcrCom(1, 203, 'C', 0, "", settings(), 0), VARROW_OK);
    EXPECT_TRUE(QFile::exists(sim->storeDir() + "/cleared"));

    startRegister({"--family", "morv"});
    EXPECT_EQ(cmEcrCom(1, 101, 'C', 0, "", settings(), 0), VARROW_OK);
    EXPECT_FALSE(QFile::exists(sim->storeDir() + "/cleared"));
    EXPECT_TRUE(sim->received().isEmpty()) << "nothing is sent to a classic register";
}

TEST_F(RegisterJobs, FlashUpdateSendsTheImageInBlocks)
{
    QByteArray image(2500, '\0');
    // Gives 3, 10, 17 and so on. As 7 is odd, each run of 256 bytes holds every byte value once,
    // so control characters inside the data are put to the test as well.
    for (int i = 0; i < image.size(); ++i)
        image[i] = char((i * 7 + 3) & 0xFF);
    writeAll(path("rom.bin"), image);
    startRegister({"--family", "morv"});
    EXPECT_EQ(cmEcrCom(1, 101, 'O', 0x10000, arg("rom.bin"), settings(), 0), VARROW_OK);
    // The 2500 bytes split into 1024, 1024 and 452; the last block is sent short and not filled
    // up, or the stored image would be longer.
    EXPECT_EQ(sim->storeFile("flash.bin"), image);
    EXPECT_EQ(sim->storeFile("flash.log"), "block 1 length 1024\nblock 2 length 1024\nblock 3 length 452\n");
    EXPECT_TRUE(sim->log().join('\n').contains("flash end"));
}

TEST_F(RegisterJobs, FlashBlockRefusedByEotEndsWithBusy)
{
    writeAll(path("rom.bin"), QByteArray(2500, 'x'));
    startRegister({"--family", "morv", "--flash-busy", "2"});
    // The register refuses the second block, and the job reports busy instead of going on with the
    // third.
    EXPECT_EQ(cmEcrCom(1, 101, 'O', 0, arg("rom.bin"), settings(), 0), VARROW_ECR_BUSY);
    // Only the accepted block is logged: the refused one must not count as written.
    EXPECT_EQ(sim->storeFile("flash.log"), "block 1 length 1024\n");
}

TEST_F(RegisterJobs, BadCheckCharacterIsRefusedAndTheFrameSavedOnce)
{
    QByteArray report;
    for (int i = 1; i <= 6; ++i)
        report += "ITEM " + QByteArray::number(i) + ",100\r\n";
    struct Case {
        Series series;
        // Counts the register's answers: its first data frame is the third answer in the classic
        // protocol and the fifth in the large register's.
        const char *fault;  // the register's first data frame
    } cases[] = {{kSeries[0], "badbcc@3"}, {kSeries[1], "badbcc@5"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.series.name);
        // Six lines of 12 bytes make 72, more than two frames of 30, so good frames follow the
        // spoiled one.
        startRegister({"--family", c.series.family, "--frame-size", "30", "--fault", c.fault});
        sim->putStoreFile("report_X01.txt", report);
        EXPECT_EQ(ecr_Get_Report(1, c.series.model, 1, 1, arg("x.rep"), settings(), 0), VARROW_OK);
        // Fails if the spoiled frame was kept, if its repeat was saved a second time, or if it was
        // lost.
        EXPECT_EQ(readAll(path("x.rep")), report);
        int naks = 0;
        // A frame holding NAK (0x15) is the PC's refusal; one bad frame has to cause exactly one.
        for (const QByteArray &frame : sim->received())
            if (frame.contains('\x15'))
                ++naks;
        EXPECT_EQ(naks, 1);
    }
}

TEST_F(RegisterJobs, SilentRegisterMidTransferLeavesNoPartialFile)
{
    // Keeps the test short, as the register stays silent and the job has to wait this time-out
    // out; TearDown restores the normal value.
    varrow::jobs::jobTimings().receiveTimeout = 300;
    QByteArray preset;
    for (int i = 0; i < 30; ++i)
        preset += ":10" + QByteArray::number(0x2000 + i * 16, 16).toUpper() + "00" + QByteArray(32, '1') + "A0\r\n";
    // Answers: 1 enquiry, 2 selection, 3 the first data frame; then nothing.
    startRegister({"--family", "morv", "--frame-size", "50", "--fault", "silence@4-1000"});
    sim->putStoreFile("data.txt", preset);
    // The literal is split after \x1a because a hex escape takes in the digits that follow;
    // written in one piece, 0101 would belong to the escape.
    writeAll(path("job.edf"), "0101:1/00\r\n\x1a" "0101");
    EXPECT_EQ(ecr_Get_Preset(1, 101, 9999, arg("job.edf"), settings(), 0), VARROW_TIMEOUT);
    // The receive failed after a data frame had already arrived, yet the older EDF has to be
    // untouched byte for byte.
    EXPECT_EQ(readAll(path("job.edf")), QByteArray("0101:1/00\r\n\x1a" "0101"));
    EXPECT_FALSE(tempFilesLeft());

    // Started anew so that answers count from 1 again and the silence strikes at the same point of
    // the second job.
    startRegister({"--family", "morv", "--frame-size", "50", "--fault", "silence@4-1000"});
    sim->putStoreFile("data.txt", preset);
    EXPECT_EQ(ecr_Get_RamData(1, 101, arg("ram.hex"), settings(), 0), VARROW_TIMEOUT);
    // Here no file existed before, so none may appear: a partial image could be taken for a whole
    // one.
    EXPECT_FALSE(QFile::exists(path("ram.hex")));
    EXPECT_FALSE(tempFilesLeft());
}

TEST_F(RegisterJobs, AbortDuringTheWaitBeforeTheFirstPoll)
{
    // Makes the wait long enough for the watcher's 20 ms timer to strike inside it.
    varrow::jobs::jobTimings().pollDelay = 10000;
    startRegister({"--family", "morv"});
    sim->putStoreFile("report_X01.txt", "X\r\n");
    // The logged selection means the request has reached the register, so the job is now waiting
    // before its first poll.
    AbortWhen abort([this] { return sim->log().join('\n').contains("EV select"); });
    EXPECT_EQ(ecr_Get_Report(1, 101, 1, 1, arg("x.rep"), settings(), 0), VARROW_ABORT);
    EXPECT_TRUE(abort.clicked);
    EXPECT_EQ(abort.caption, QStringLiteral("Get ECR Report Data"));
    EXPECT_FALSE(abort.gaugeShown);
    // Aborting before any data came must not leave an empty report behind.
    EXPECT_FALSE(QFile::exists(path("x.rep")));
}

// Abort while the register leaves a frame unanswered (it falls silent at one
// of its answers; Abort once it has received that frame): the send stops
// there, whatever the speed of either side. Once a data frame has gone,
// answered or not, the register may hold part of the send and the error box
// is to say so; with the enquiry unanswered no data went.
TEST_F(RegisterJobs, AbortDuringASend)
{
    // A send large enough that it cannot be finished by the time Abort is clicked.
    QByteArray lines;
    for (int i = 0; i < 5000; ++i)
        lines += "PLU" + QByteArray::number(i) + ",1,NAME" + QByteArray::number(i) + "\r\n";
    writeAll(path("big.snd"), lines);
    const struct {
        int silentFrom;  // the register's first answer left out (1: the enquiry's)
        bool partial;
    } cases[] = {{12, true}, {2, true}, {1, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE("silent from answer " + std::to_string(c.silentFrom));
        // The mark is a property of the application object and would otherwise carry over from the
        // case before.
        common::ui::ClearPartialSend();
        startRegister({"--family", "kelv", "--frame-size", "50", "--fault", QStringLiteral("silence@%1-").arg(c.silentFrom)});
        // Waits until the frame that gets no answer has arrived. With 12, the register has
        // answered 11 frames and holds the twelfth, so the job can go no further however fast
        // either side is.
        AbortWhen abort([&] { return sim->received().size() >= c.silentFrom; });
        EXPECT_EQ(cmEcrCom(1, 203, 'S', 90, arg("big.snd"), settings(), 0), VARROW_ABORT);
        EXPECT_TRUE(abort.clicked);
        EXPECT_EQ(abort.caption, QStringLiteral("Send ECR Data"));
        EXPECT_FALSE(abort.detailEnabled);
        EXPECT_TRUE(abort.gaugeShown);
        EXPECT_LT(sim->storeFile("received.txt").size(), lines.size());
        // From 2 on a data frame has gone out, answered or not; with 1 only the enquiry was sent,
        // so the register cannot hold part of the data.
        EXPECT_EQ(qApp->property(common::ui::kPartialSendProperty).toBool(), c.partial);
    }
}

TEST_F(RegisterJobs, ModemIsDialledBeforeTheJob)
{
    // The extra text opens its own section, so the modem keys do not fall under [Ports].
    writeSettings("[Modem]\r\nUseModem=1\r\nTelNo=5551234\r\nInitModem=ATZ\r\n");
    struct Case {
        const char *mode;
        int result;
    } cases[] = {{"ok", VARROW_OK}, {"busy", VARROW_MODEM_BUSY}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        startRegister({"--family", "morv", "--modem", c.mode});
        // Even this job without a data file has to dial first: a busy line ends it with the
        // modem's status.
        EXPECT_EQ(cmEcrCom(1, 101, 'I', 0, "", settings(), 0), c.result);
        const QString log = sim->log().join('\n');
        EXPECT_TRUE(log.contains("modem: ATD5551234"));
        // Hanging up is checked only for the call that was connected.
        if (c.result == VARROW_OK) {
            EXPECT_TRUE(log.contains("modem: ATH0")) << "hung up after the job";
        }
    }
}

TEST_F(RegisterJobs, LettersAndDataFileChecks)
{
    // One file has no bytes, the other a single empty line. The check goes by size, so the first
    // is refused as no data and the second passes.
    writeAll(path("empty.snd"), {});
    writeAll(path("blank.snd"), "\r\n");
    startRegister({"--family", "morv"});
    struct Case {
        char letter;
        int model;
        const char *file;
        int result;
        const char *why;
    } cases[] = {
        {'W', 101, "", VARROW_OK, "a letter without a job"},
        {'E', 101, "", VARROW_OK, "a letter of the site runner"},
        {'S', 101, "empty.snd", VARROW_NO_DATA, "zero bytes"},
        {'S', 101, "missing.snd", VARROW_SEND_FILE_MISSING, "missing file"},
        {'O', 101, "missing.bin", VARROW_SEND_FILE_MISSING, "missing flash image"},
        {'B', 203, "empty.snd", VARROW_NO_DATA, "empty bitmap list"},
        {'M', 203, "missing.mac", VARROW_SEND_FILE_MISSING, "the send entry finds it missing"},
        {'N', 101, "", VARROW_OK, "the adapter check never applies"},
        {'B', 203, "blank.snd", VARROW_OK, "no PC server: nothing to upload"},
        {'S', 101, "blank.snd", VARROW_OK, "an empty line passes the check"},
    };
    for (const Case &c : cases) {
        // An empty name stays empty; passing it through arg would turn it into the path of the
        // work folder.
        const QByteArray file = *c.file ? arg(c.file) : QByteArray();
        // The port is open to the same register in all rows, so a row's status comes from its
        // letter, model and file alone.
        EXPECT_EQ(cmEcrCom(1, c.model, c.letter, 90, file.constData(), settings(), 0), c.result) << c.why;
    }
    EXPECT_TRUE(sim->received().size() > 0) << "the 'M' and blank 'S' jobs opened the port";
}

TEST_F(RegisterJobs, FtpChoiceDecidesThePath)
{
    // No serial port can open here: a job that reaches the serial path ends with 1.
    qputenv("VARROW_SERIAL_DEVICES", "Com1=/nonexistent/tty");
    varrow::link::ftpTimings().retryPause = 10;
    struct Case {
        const char *ports;
        int model;
        char letter;
        int result;
        const char *why;
    } cases[] = {
        {"FTP=1\r\nIPAddress=127.0.0.1\r\nPortNo=1\r\n", 250, 'T', VARROW_FTP_ERROR,
         "large register with FTP: no serial port; nothing answers on the FTP port"},
        {"FTP=1\r\n", 150, 'T', VARROW_PORT_OPEN, "a classic register always uses the serial port"},
        {"PCServer=1\r\n", 250, 'X', VARROW_FTP_RECEIVE_REFUSED, "a report through the PC server needs FTP"},
        {"", 250, 'T', VARROW_PORT_OPEN, "no FTP chosen"},
    };
    for (const Case &c : cases) {
        // The row's keys follow PORT directly and so belong to [Ports]; the file is written anew,
        // which keeps one row's FTP choice out of the next.
        writeAll(path("job.pnt"), QByteArray("[Ports]\r\nPORT=Com1\r\n") + c.ports);
        writeAll(path("x.rep"), "old");
        // The status tells which path was taken: 1 from the serial port that cannot open, an FTP
        // status from the other.
        EXPECT_EQ(cmEcrCom(1, c.model, c.letter, 1, arg("x.rep"), settings(), 0), c.result) << c.why;
        // For the 'T' rows the file only serves as an argument, so its content is not checked.
        if (c.letter == 'X') {
            EXPECT_EQ(readAll(path("x.rep")), "old") << "a refused report leaves the older one";
        }
    }
}

TEST_F(RegisterJobs, PortThatCannotOpen)
{
    qputenv("VARROW_SERIAL_DEVICES", "Com1=/nonexistent/tty");
    EXPECT_EQ(ecr_SetDateTime(1, 101, settings(), 0), VARROW_PORT_OPEN);
    // A job that fails this early must still take its window down; a hidden one that continues to
    // exist is fine.
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == QLatin1String("TComDiag") && w->isVisible());
}

namespace {

// Builds one S2 record. For address 100000 and data 01 02 03 04 the count is 8 (three address
// bytes, four data bytes, checksum), the sum 22 hex and its complement DD, giving
// "S20810000001020304DD". The count is one byte, so data may be at most 251 bytes long.
std::string flashRecord(uint32_t address, const QByteArray &data, bool badChecksum = false)
{
    QByteArray record;
    record += char(data.size() + 4);
    record += char(address >> 16);
    record += char(address >> 8);
    record += char(address);
    record += data;
    unsigned sum = 0;
    for (char c : record)
        sum += uint8_t(c);
    // Complement of the low byte of the sum over count, address and data; a bad record is off by
    // just one.
    record += char(~sum + (badChecksum ? 1 : 0));
    return "S2" + record.toHex().toUpper().toStdString();
}

// Watches for the flash dialog; when it shows, runs drive on it once.
struct FlashDialogWatch {
    // Has to exist before the export is called, since that call does not return while the dialog
    // is open. The timer then fires from the dialog's own event loop.
    explicit FlashDialogWatch(std::function<void(QWidget *)> drive) : drive_(std::move(drive))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->objectName() == QLatin1String("TFlashRom") && w->isVisible() && !shown) {
                    shown = true;
                    // Stopped before drive_ runs, because drive_ may let events run itself and the
                    // timer would then fire again in the middle of it.
                    timer_.stop();
                    drive_(w);
                }
            }
        });
        timer_.start(10);
    }
    bool shown = false;

private:
    std::function<void(QWidget *)> drive_;
    QTimer timer_;
};

} // namespace

TEST_F(RegisterJobs, FlashRomErrorsComeBeforeTheDialog)
{
    const std::string good = flashRecord(0x100000, "\x01\x02\x03\x04");
    // The record is off only in its checksum; the end record behind it is in order.
    writeAll(path("checksum.s24"), QByteArray::fromStdString(flashRecord(0x100000, "\x01\x02", true) + "\r\nS804000000FB\r\n"));
    // The data record is good, so the refusal comes from the S0 record in front of it.
    writeAll(path("header.s24"), QByteArray::fromStdString("S00600004844521B\r\n" + good + "\r\nS804000000FB\r\n"));
    writeAll(path("empty.s24"), "");
    struct Case {
        const char *file;
        int result;
    } cases[] = {
        {"checksum.s24", VARROW_FLASH_FILE},
        {"header.s24", VARROW_FLASH_FILE},
        {"missing.s24", VARROW_FILE_MISSING},
        {"empty.s24", VARROW_FLASH_FILE_MISSING},
        {"missing.prb", VARROW_SEND_FILE_MISSING},
    };
    for (const Case &c : cases) {
        // If the dialog did show, it is closed at once, so the test fails on the check below and
        // does not hang.
        FlashDialogWatch watch([](QWidget *w) { w->close(); });
        // No register is started in this test: these errors have to be found before the line is
        // needed.
        EXPECT_EQ(ecr_Put_FlashRom(1, arg(c.file), settings(), 0), c.result) << c.file;
        EXPECT_FALSE(watch.shown) << c.file;
        EXPECT_FALSE(tempFilesLeft()) << c.file;
    }
}

TEST_F(RegisterJobs, FlashRomImageGoesToTheRegisterChosenInTheDialog)
{
    // Ten records of 250 bytes from $100000: an image of 2500 bytes.
    QByteArray image, s24;
    for (int r = 0; r < 10; ++r) {
        QByteArray data;
        for (int i = 0; i < 250; ++i)
            data += char((r * 250 + i) * 7 + 3);
        // The image is the bare data, so comparing it with the register's flash also shows that
        // count, address and checksum were taken off.
        image += data;
        // Each record starts where the one before ends, 250 (FA hex) further on: 100000, 1000FA
        // and so on, which leaves no gap in the image.
        s24 += QByteArray::fromStdString(flashRecord(0x100000 + 250 * uint32_t(r), data)) + "\r\n";
    }
    writeAll(path("fw.s24"), s24 + "S804000000FB\r\n");
    // The job's own link settings, which the flash update replaces.
    writeSettings("BaudRate=br9600\r\nParity=paOdd\r\nBCC=0\r\n[TerminalAddress]\r\nID1=Z\r\nID2=QQ\r\n");
    startRegister({"--family", "morv"});

    QStringList messages;
    FlashDialogWatch watch([&](QWidget *w) {
        auto *ecr = w->findChild<QComboBox *>(QStringLiteral("EcrCb"));
        auto *address = w->findChild<QLineEdit *>(QStringLiteral("AdrEdt"));
        auto *update = w->findChild<QPushButton *>(QStringLiteral("UpdBtn"));
        w->findChild<QPushButton *>(QStringLiteral("DtlBtn"))->click();
        // The click runs the check before it returns. A refused address leaves the dialog open, so
        // the next one can be tried in the same session.
        auto tryAddress = [&](const char *text) {
            address->setText(QLatin1String(text));
            update->click();
        };
        ecr->setCurrentIndex(1);   // ORV-150: $080000-$0FFFFF and $100000-$1BFFFF
        tryAddress("100001");      // odd
        // 2500 bytes from 1BFF00 end at 1C08C3, beyond 1BFFFF, although the start itself is valid
        // and even.
        tryAddress("1BFF00");      // the end lies past the ranges
        ecr->setCurrentIndex(0);   // ORV-100: $100000-$17FFFF only
        tryAddress("080000");      // valid for ORV-150 alone
        // Queued before the click, because the message is raised and answered while the click is
        // still running.
        common::ui::DialogService::queueButton(QMessageBox::Ok);
        tryAddress("100000");
        // Copied here, after the last try, so the list holds the messages in the order of the four
        // addresses.
        for (const auto &request : common::ui::DialogService::requests())
            messages << request.text;
    });
    EXPECT_EQ(ecr_Put_FlashRom(1, arg("fw.s24"), settings(), 0), VARROW_OK);
    EXPECT_TRUE(watch.shown);
    EXPECT_EQ(messages, (QStringList{QStringLiteral("The start address is not even."),
                                     QStringLiteral("The end address is over."),
                                     QStringLiteral("The start address is invalid."),
                                     QStringLiteral("Flash memory range [100000 - 17FFFF] is updated.")}));
    EXPECT_EQ(sim->storeFile("flash.bin"), image);
    EXPECT_EQ(sim->storeFile("flash.log"), "block 1 length 1024\nblock 2 length 1024\nblock 3 length 452\n");
    const QByteArrayList frames = sim->received();
    ASSERT_FALSE(frames.isEmpty());
    // The literals are split because \x04 would take the letters "aa" in as further hex digits.
    EXPECT_EQ(frames[0], QByteArray("\x04" "aa" "\x05")) << "terminal address A, whatever the job's settings say";
    // The end address is the last byte, not the one behind it: 100000 plus 2499 (9C3 hex) is
    // 1009C3.
    EXPECT_TRUE(frames.join().contains("F-C\x02" "1000001009C3")) << "from the start address to the image's end";
    EXPECT_FALSE(tempFilesLeft()) << "the image and the settings file are gone";
}

TEST_F(RegisterJobs, FlashRomCancelSendsNothing)
{
    writeAll(path("fw.s24"), QByteArray::fromStdString(flashRecord(0x100000, "\x01\x02\x03\x04")) + "\r\nS804000000FB\r\n");
    startRegister({"--family", "morv"});
    FlashDialogWatch watch([](QWidget *w) { w->findChild<QPushButton *>(QStringLiteral("CanBtn"))->click(); });
    // Cancelling is the operator's choice and no error, so the status is 0; the register's empty
    // log shows that nothing was started.
    EXPECT_EQ(ecr_Put_FlashRom(1, arg("fw.s24"), settings(), 0), VARROW_OK);
    EXPECT_TRUE(watch.shown);
    EXPECT_TRUE(sim->received().isEmpty());
    EXPECT_FALSE(tempFilesLeft());
}

// The warning above the buttons is the only one before a firmware update: all
// its lines show, with the details hidden and shown, and the dialog passes the
// checks every window of the system passes.
TEST_F(RegisterJobs, FlashRomDialogShowsItsWholeWarning)
{
    writeAll(path("fw.s24"), QByteArray::fromStdString(flashRecord(0x100000, "\x01\x02\x03\x04")) + "\r\nS804000000FB\r\n");
    startRegister({"--family", "morv"});
    // Findings are gathered as text, so one run reports each of them together with the state in
    // which it occurred.
    QStringList faults;
    FlashDialogWatch watch([&](QWidget *w) {
        auto *warning = w->findChild<QLabel *>(QStringLiteral("Label1"));
        auto *details = w->findChild<QPushButton *>(QStringLiteral("DtlBtn"));
        // The click at the end of each pass switches the details, so the third pass sees them
        // hidden again and catches a layout that does not go back.
        for (const char *state : {"details hidden", "details shown", "details hidden again"}) {
            // Lets the layout settle after the dialog opened or the details were switched, before
            // sizes are measured.
            QTest::qWait(20);
            const QString where = QLatin1String(state) + QStringLiteral(": ");
            if (!warning->text().contains(QLatin1String("Refer to information attached to flash ROM data.")))
                faults << where + QStringLiteral("the warning reads \"%1\"").arg(warning->text());
            // A wrapped label needs more height when it is narrow; heightForWidth gives what its
            // text takes at the present width, and less than that cuts lines off.
            if (warning->height() < warning->heightForWidth(warning->width()))
                faults << where + QStringLiteral("the warning is %1 pixels high, its lines need %2")
                                      .arg(warning->height())
                                      .arg(warning->heightForWidth(warning->width()));
            // geometry() is in the parent's coordinates, so this comparison expects the label to
            // sit directly on the dialog.
            if (!w->rect().contains(warning->geometry()))
                faults << where + QStringLiteral("the warning lies outside the dialog");
            for (const QString &fault : testing_support::checkWindowControls(w, testing_support::Check::All | testing_support::Check::DisabledNames))
                faults << where + fault;
            QTest::mouseClick(details, Qt::LeftButton);
        }
        // Closes the dialog, without which the export would not return; cancelling also means that
        // nothing is sent.
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("CanBtn")), Qt::LeftButton);
    });
    EXPECT_EQ(ecr_Put_FlashRom(1, arg("fw.s24"), settings(), 0), VARROW_OK);
    EXPECT_TRUE(watch.shown);
    EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");
}

TEST_F(RegisterJobs, KeyTextBlocksLongerThanAFrameAreRefusedBeforeAnythingIsSent)
{
    // The sample's first look-up screen (132 keys) with every key text at its full
    // length, on a model whose key texts are 256 characters wide: each block line
    // of 26 keys is longer than a frame the register can give back.
    const QString pam = lib.filePath(QStringLiteral("para/ORVK203.PAM"));
    QByteArray para = readAll(pam);
    // replace() does nothing when the text is not found, so a changed parameter file has to stop
    // the test here. Only the copy in the temporary library folder is altered.
    ASSERT_TRUE(para.contains("#5107,68,0,8,2640,O1_4:B1_4:C1_4:N16_16:F1_2:"));
    para.replace("#5107,68,0,8,2640,O1_4:B1_4:C1_4:N16_16:F1_2:", "#5107,68,0,8,2640,O1_4:B1_4:C1_4:N256_256:F1_2:");
    writeAll(pam, para);
    const QByteArray init = readAll(QFile::decodeName(initData(203)));
    const qsizetype end = init.indexOf('\x1a');
    QByteArray edfText;
    for (const QByteArray &line : init.left(end).split('\n')) {
        QByteArray l = line.trimmed();
        // The key number stands between the colon and the slash: in "5107:12/" the slash is at 7,
        // so two characters from index 5 give 12.
        if (l.startsWith("5107:")) {
            const qsizetype slash = l.indexOf('/');
            // Keys 1 to 132 get a text of 256 letters, and key 132 also gets the closing F field.
            // A block line of 26 such keys has 6656 characters of key text alone.
            const int n = l.mid(5, slash - 5).toInt();
            if (n <= 132)
                l = l.left(slash + 1) + "OFFE0\tB0000\tC0010\tN" + QByteArray(256, 'A') + (n == 132 ? "\tF00" : "");
        }
        // Lines are written back trimmed and with CR LF; blank ones are left out, and the 0x1A
        // tail is added when the file is written.
        if (!l.isEmpty())
            edfText += l + "\r\n";
    }
    writeAll(path("full.edf"), edfText + init.mid(end));
    writeAll(path("conv.tmp"), {});
    writeAll(path("conv.snd"), {});
    // The conversion itself refuses the data, so the error is known before a port is opened.
    ASSERT_EQ(ecr_Convert_Preset_SendData(203, arg("full.edf"), arg("conv.snd"), arg("conv.tmp"), settings(), 0),
              VARROW_PRESET_FILE);
    // A refused conversion must not leave the blocks it had already made in the file, where a
    // later step could send them.
    EXPECT_EQ(readAll(path("conv.tmp")), "");

    // Nothing is sent: a block the register could not give back does not go out.
    startRegister({"--family", "kelv"});
    // The send has to pass on the conversion's own status, not a link error, and clear away its
    // temporary files.
    EXPECT_EQ(ecr_Put_Preset(1, 203, arg("full.edf"), settings(), 0), VARROW_PRESET_FILE);
    EXPECT_EQ(sim->storeFile("received.txt"), "");
    EXPECT_FALSE(tempFilesLeft());
}

} // namespace
