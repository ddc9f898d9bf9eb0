// The register link against the simulated register on a pseudo-terminal, and
// against a scripted in-memory transport for the cases a register cannot make.
#include "bytes.h"
#include "simulator.h"

#include "comm/hostwindow.h"
#include "comm/link/commod.h"
#include "comm/link/comsend.h"
#include "comm/link/linkwindow.h"
#include "comm/link/serialtransport.h"
#include "common/ui/errorbox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <deque>

using namespace varrow::link;
using linktest::B;
using linktest::Show;
using linktest::SimRegister;
using linktest::XorAll;

namespace {

// Creates the application object before the first test runs. The link's waits, the timers and the
// windows all need an event loop, and widgets need a QApplication rather than a bare
// QCoreApplication.
class AppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // QApplication takes argc by reference and keeps using argv, so both must live as long as
        // the application does; hence static storage.
        static int argc = 1;
        static char name[] = "link_tests";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QApplication(argc, argv);
        // The tests answer the library's windows themselves, off screen.
        qApp->setProperty(varrow::kOffscreenAnswered, true);
    }
};

// The initialiser registers the environment during static initialisation, before main starts the
// tests. GoogleTest owns the object and deletes it.
const auto *const appEnvironment = ::testing::AddGlobalTestEnvironment(new AppEnvironment);

// Builds an expected kelv frame. XorAll gets the whole frame, leading control byte included, and
// its result goes on the end.
QByteArray WithXor(const QByteArray &frame) { return frame + XorAll(frame); }

// Builds an expected morv frame. MakeBCCMorv changes its argument in place, so it works on a copy
// and the caller's bytes stay as they were.
QByteArray WithMorvBcc(const QByteArray &frame)
{
    QByteArray f = frame;
    MakeBCCMorv(f);
    return f;
}

// Replaces the whole file. A failed ASSERT leaves this function but not the calling test, which
// goes on with the failure recorded.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A settings file (.pnt) in a temporary folder.
struct Settings {
    // The folder and the file in it are deleted with this object, so it must outlive a link that
    // still reads the path. It comes before path, which is built from it.
    QTemporaryDir dir;
    QString path;
    explicit Settings(const QByteArray &text = QByteArray())
    {
        path = QDir(dir.path()).filePath(QStringLiteral("job.pnt"));
        // Empty text stands for a minimal file that names Com1, the port PtyLink maps to the
        // simulator.
        WriteFile(path, text.isEmpty() ? QByteArray("[Ports]\r\nPORT=Com1\r\n") : text);
    }
};

// The simulated register on Com1 and a link over it.
struct PtyLink {
    // The order of the members matters: the simulator must exist before its terminal path can be
    // mapped, and the link, declared last, is destroyed first, while the settings folder and the
    // simulator still exist.
    SimRegister sim;
    Settings settings;
    std::unique_ptr<TComMod> link;

    PtyLink(const QStringList &simArgs, const QByteArray &pnt = QByteArray(), int model = 0)
        : sim(simArgs), settings(pnt)
    {
        // Maps Com1 to this simulator's terminal before the port is opened. The variable holds for
        // the whole process, so the PtyLink built last decides where a later PortOpen on Com1
        // goes.
        qputenv("VARROW_SERIAL_DEVICES", "Com1=" + sim.ptyPath().toLocal8Bit());
        link = std::make_unique<TComMod>(settings.path);
        link->ModelCode = model;
    }
    ~PtyLink()
    {
        // The destructor body runs before the members are destroyed, so the line is closed while
        // the simulator is still at its other end.
        if (link && link->transport())
            link->transport()->close();
    }
    // When the simulator did not start, the port is not tried at all and the test stops at its
    // ASSERT.
    bool open() { return sim.started() && link->PortOpen(); }
};

// A scripted byte transport: what the link writes is recorded, and answer()
// decides what comes back (delivered as separate data events).
class MemoryTransport : public ByteTransport {
public:
    // One entry per write call, in order, so the number of entries is the number of attempts the
    // link made.
    QByteArrayList written;
    // Left unset, it makes the other side silent: writes are recorded and nothing comes back.
    std::function<QByteArrayList(const QByteArray &)> answer;
    bool cts = true;

    bool open(const PortSettings &, QString *) override { return open_ = true; }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    bool write(const QByteArray &bytes) override
    {
        written << bytes;
        if (answer)
            for (const QByteArray &chunk : answer(bytes))
                deliver(chunk);
        return true;
    }
    qint64 bytesAvailable() const override { return in_.size(); }
    QByteArray read(qint64 maxBytes) override
    {
        const QByteArray out = in_.left(maxBytes);
        in_.remove(0, out.size());
        return out;
    }
    // Drops the bytes that have arrived but not the chunks still queued in pending_; those come in
    // later as usual.
    void purge() override { in_.clear(); }
    bool clearToSend() override { return cts; }

    // Each chunk arrives as its own data event, after the ones queued before it.
    void deliver(const QByteArray &chunk)
    {
        // The delay grows with the queue: of two chunks delivered together the first is due after
        // 5 ms and the second after 10 ms, so the link sees two events. The callback takes
        // whatever is at the front, which keeps the queue order even if timers fire late or
        // together.
        pending_.push_back(chunk);
        QTimer::singleShot(5 * int(pending_.size()), this, [this] {
            if (pending_.empty())
                return;
            in_ += pending_.front();
            pending_.pop_front();
            // Emitted after the chunk has left the queue, so a slot that writes and thereby queues
            // a new answer finds both buffers up to date.
            emit dataReady();
        });
    }

private:
    bool open_ = false;
    // Bytes that have arrived and can be read; chunks in pending_ do not count in bytesAvailable()
    // yet.
    QByteArray in_;
    std::deque<QByteArray> pending_;
};

// A link opened over a MemoryTransport, so no device or simulator is involved. The link owns the
// transport; the raw pointer is taken before the move and lets a test script answers and look at
// what was written.
struct MemoryLink {
    Settings settings;
    TComMod link{settings.path};
    MemoryTransport *transport = nullptr;
    MemoryLink()
    {
        auto t = std::make_unique<MemoryTransport>();
        transport = t.get();
        link.setTransport(std::move(t));
        link.PortOpen();
    }
};

// Reports clear-to-send as off whatever the transport says. The tests install it with setLineState
// and put nullptr back when the line is to be free again.
class HeldLineState : public LineState {
public:
    bool clearToSend() override { return false; }
};

} // namespace

// ---- settings and port ----

TEST(LinkPort, PortsSectionIsReadExactly)
{
    // Values that are not recognised fall back to the defaults one by one, not as a whole. In the
    // third row "COM3", "br14400" and "paodd" (wrong case or unknown rate) give port 1, 38400 and
    // no parity. In the last row Com12 falls back to port 1, yet its br1200 is kept. "BCC=2"
    // leaves the check on, and "sb15" gives one stop bit.
    const struct {
        const char *ports;
        int portNo, baud, dataBits;
        Parity parity;
        int stopBits;
        bool bcc;
    } cases[] = {
        {"", 1, 38400, 8, Parity::None, 1, true},
        {"PORT=Com3\r\nBaudRate=br9600\r\nDataLen=da7\r\nParity=paEven\r\nStop=sb20\r\nBCC=0", 3, 9600, 7,
         Parity::Even, 2, false},
        {"PORT=COM3\r\nBaudRate=br14400\r\nParity=paodd\r\nBCC=2", 1, 38400, 8, Parity::None, 1, true},
        {"PORT=Com8\r\nBaudRate=br600\r\nParity=paOdd\r\nStop=sb15", 8, 600, 8, Parity::Odd, 1, true},
        {"PORT=Com9", 1, 38400, 8, Parity::None, 1, true},
        {"PORT=Com12\r\nBaudRate=br1200", 1, 1200, 8, Parity::None, 1, true},
    };
    for (const auto &c : cases) {
        Settings s(QByteArray("[Ports]\r\n") + c.ports + "\r\n");
        const PortSettings p = ReadPortSettings(s.path);
        EXPECT_EQ(p.portNo, c.portNo) << c.ports;
        EXPECT_EQ(p.baudRate, c.baud) << c.ports;
        EXPECT_EQ(p.dataBits, c.dataBits) << c.ports;
        EXPECT_EQ(p.parity, c.parity) << c.ports;
        EXPECT_EQ(p.stopBits, c.stopBits) << c.ports;
        EXPECT_EQ(p.useBcc, c.bcc) << c.ports;
    }
}

// The lookup goes from the environment to orvik.ini and then to a built-in name counted from 0, so
// Com3 becomes /dev/ttyS2 and Com8 /dev/ttyS7. The "com2" entry shows that case does not matter in
// the variable.
TEST(LinkPort, DevicePathComesFromTheEnvironmentFirst)
{
    QTemporaryDir folder;
    WriteFile(QDir(folder.path()).filePath("orvik.ini"), "[SerialDevices]\r\nCom2=/dev/from-ini\r\n");
    qputenv("VARROW_SERIAL_DEVICES", "Com1=/dev/pts/77;com2=/dev/from-env");
    EXPECT_EQ(SerialDevicePath(1, folder.path()), "/dev/pts/77");
    EXPECT_EQ(SerialDevicePath(2, folder.path()), "/dev/from-env");
    EXPECT_EQ(SerialDevicePath(3, folder.path()), "/dev/ttyS2");
    // With the variable gone, the ini entry for Com2, hidden until now, comes through.
    qunsetenv("VARROW_SERIAL_DEVICES");
    EXPECT_EQ(SerialDevicePath(2, folder.path()), "/dev/from-ini");
    EXPECT_EQ(SerialDevicePath(8, folder.path()), "/dev/ttyS7");
}

TEST(LinkPort, PortThatCannotOpenGivesStatus1AndNamesTheDeviceAndTheReason)
{
    Settings s("[Ports]\r\nPORT=Com2\r\n");
    // Opens a fresh link on the given device, expects the failure and hands back the fault text
    // noted for it. Taking the text each time keeps the cases apart.
    const auto openFails = [&](const QByteArray &device) {
        qputenv("VARROW_SERIAL_DEVICES", "Com2=" + device);
        TComMod link(s.path);
        EXPECT_FALSE(link.PortOpen());
        EXPECT_EQ(link.Status, 1);
        return common::ui::TakePortFault();
    };
    EXPECT_EQ(openFails("/nonexistent/tty-for-link-test"),
              QStringLiteral("Com2 (/nonexistent/tty-for-link-test): the device does not exist"));

    // A line another program has open.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    // A pseudo-terminal stands in for the serial line. Its slave side can be opened only after
    // grantpt and unlockpt on the master.
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    // ptsname returns a static buffer, so the name is copied at once.
    const QByteArray slave(::ptsname(master));
    {
        // The inner scope closes this port before the permission case; were it still open, the
        // line could be reported as in use instead.
        QSerialPort other(QString::fromLocal8Bit(slave));
        ASSERT_TRUE(other.open(QIODevice::ReadWrite));
        EXPECT_EQ(openFails(slave), QStringLiteral("Com2 (%1): the device is in use by another program").arg(QString::fromLocal8Bit(slave)));
    }
    // A line this user may not open (the superuser may open any).
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(slave.constData(), 0), 0);
        EXPECT_EQ(openFails(slave), QStringLiteral("Com2 (%1): no permission to open the device").arg(QString::fromLocal8Bit(slave)));
    }
    ::close(master);
    qunsetenv("VARROW_SERIAL_DEVICES");

    // The fault of an earlier job is not kept into the next one.
    common::ui::NotePortFault(QStringLiteral("earlier"));
    // Building the link is enough to clear the earlier fault; PortOpen is not called here.
    TComMod link(s.path);
    EXPECT_TRUE(common::ui::TakePortFault().isEmpty());
}

TEST(LinkPort, AnswerTimeOutOfEachFamily)
{
    // Model 250 waits 40 s unless the data file ends in .prb, in either case of letters, which
    // cuts it to 3 s. For model 100 the connect type decides between 45 s and 3.5 s. For model 0
    // the command and sub-code count together: 'S' with 1 waits 45 s, while 'S' with 90 and 'X'
    // with 1 wait 3 s.
    const struct {
        int model, connectType;
        char command;
        int subCode;
        const char *dataPath;
        int timeout;
    } cases[] = {
        {250, 0, 'S', 90, "/x/data.txt", 40000}, {250, 0, 'S', 90, "/x/FLASH.PRB", 3000},
        {100, 1, 'S', 90, "", 45000},            {100, 2, 'S', 1, "", 3500},
        {0, 0, 'S', 1, "", 45000},               {0, 0, 'S', 90, "", 3000},
        {0, 0, 'X', 1, "", 3000},
    };
    Settings s;
    for (const auto &c : cases) {
        // A new link for each row, so no field set for one case carries over into the next.
        TComDiag link(s.path);
        link.ModelCode = c.model;
        link.ConnectType = c.connectType;
        link.Command = c.command;
        link.SubCode = c.subCode;
        link.DataPath = c.dataPath;
        EXPECT_EQ(link.AnswerTimeout(), c.timeout) << c.model << " " << c.command << c.subCode;
    }
}

// ---- frame collection (scripted transport) ----

TEST(LinkCollect, AnswerSplitOverTwoDataEventsIsOneFrame)
{
    MemoryLink m;
    m.transport->answer = [](const QByteArray &) { return QByteArrayList{B("<DLE>"), B("0")}; };
    m.link.SendEnq(1);
    EXPECT_EQ(m.link.Status, 0);
    // A single write shows that the lone DLE of the first event was held until its digit came, not
    // taken as a wrong answer and the enquiry repeated.
    ASSERT_EQ(m.transport->written.size(), 1);
    EXPECT_EQ(Show(m.transport->written[0]), Show(B("<EOT>aa<ENQ>")));
}

// The good answer behind 6000 stray bytes must not rescue the attempt: the buffer stops at
// ReadBufferSize and the result is a bad answer (5).
TEST(LinkCollect, FrameLongerThanTheBufferFailsTheAttempt)
{
    MemoryLink m;
    m.transport->answer = [](const QByteArray &) {
        return QByteArrayList{QByteArray(3000, 'x'), QByteArray(3000, 'y'), B("<DLE>0")};
    };
    // One attempt, as every further write would queue the 6000 bytes again.
    m.link.Tries = 1;
    m.link.SendAndAckChkWTime(B("<EOT>aa<ENQ>"), '0', 5000);
    EXPECT_EQ(m.link.Status, 5);
    EXPECT_EQ(m.link.RxBuffer.size(), TComDiag::ReadBufferSize);
}

TEST(LinkCollect, NakToTheEnquiryIsBusy)
{
    MemoryLink m;
    m.transport->answer = [](const QByteArray &) { return QByteArrayList{B("<NAK>")}; };
    m.link.SendEnq(1);
    EXPECT_EQ(m.link.Status, 4);
    EXPECT_EQ(m.transport->written.size(), 3);
}

// A lone NAK ends a classic frame at once but is no frame end for the large
// register: there it is part of an answer when the time-out comes (5). Either way
// only the enquiry turns it into busy; a data frame answered so stays 5. Every
// outcome is tried three times.
TEST(LinkCollect, LoneNakOfEachFamily)
{
    const struct {
        int model;
        bool enquiry;
        int status;
    } cases[] = {
        {0, true, 4}, {250, true, 4}, {0, false, 5}, {250, false, 5},
    };
    for (const auto &c : cases) {
        // For model 250 each attempt runs to its time-out, so 300 ms keeps the three attempts to
        // about a second.
        MemoryLink m;
        m.link.ModelCode = c.model;
        m.transport->answer = [](const QByteArray &) { return QByteArrayList{B("<NAK>")}; };
        if (c.enquiry)
            m.link.SendEnqWTime(1, 300);
        else
            m.link.SendDataWTime(B("<SOH>R-N<STX>X01<CR><ETX>"), 300);
        EXPECT_EQ(m.link.Status, c.status) << c.model << (c.enquiry ? " enquiry" : " data");
        EXPECT_EQ(m.transport->written.size(), 3) << c.model << (c.enquiry ? " enquiry" : " data");
    }
}

TEST(LinkCollect, NetworkAdapterAnswers)
{
    // With model 100 and connect type 2, an answer starting with EOT is told apart by its second
    // byte: '#' gives 3, '"' gives 11 and '!' gives 4. "<DLE>0" is well formed but not the '1'
    // asked for, hence 5. Each failing answer is tried three times, the good one ends after the
    // first write.
    const struct {
        const char *answer;
        int status;
        int writes;
    } cases[] = {
        {"<DLE>1", 0, 1}, {"<EOT>#", 3, 3}, {"<EOT>\"", 11, 3}, {"<EOT>!", 4, 3}, {"<DLE>0", 5, 3},
    };
    for (const auto &c : cases) {
        MemoryLink m;
        m.link.ModelCode = 100;
        m.link.ConnectType = 2;
        const QByteArray answer = B(c.answer);
        m.transport->answer = [answer](const QByteArray &) { return QByteArrayList{answer}; };
        m.link.SendAndAckChkWTime(B("<STX>L1<CR><ETX>"), '1', 2000);
        EXPECT_EQ(m.link.Status, c.status) << c.answer;
        EXPECT_EQ(m.transport->written.size(), c.writes) << c.answer;
    }
}

TEST(LinkCollect, SendStringDropsTheFrameWhileClearToSendIsOffAndAStatusIsSet)
{
    MemoryLink m;
    HeldLineState held;
    m.link.setLineState(&held);
    // The status is set by hand because the frame is dropped when both conditions hold. With the
    // line held off and status 0, a send waits instead, as ClearToSendHeldOffTimesOut shows.
    m.link.Status = 5;
    m.link.SendEot();
    EXPECT_TRUE(m.transport->written.isEmpty());
    m.link.setLineState(nullptr);
    m.link.SendEot();   // clear-to-send on: written even with the status set
    EXPECT_EQ(m.transport->written.size(), 1);
}

TEST(LinkCollect, ReceivedFrameStaysForTheReader)
{
    MemoryLink m;
    m.link.ReceiveTimeout = 2000;
    // Queued before DataRcv is called; the chunk arrives while DataRcv waits, since its timer
    // needs the event loop.
    m.transport->deliver(WithMorvBcc(B("<STX>L1<CR><ETX>")));
    m.link.DataRcv();
    EXPECT_EQ(m.link.Status, 0);
    EXPECT_EQ(Show(m.link.Frame()), Show(WithMorvBcc(B("<STX>L1<CR><ETX>"))));
    // Part of a frame before the time-out is a bad answer, nothing at all a time-out.
    m.link.ReceiveTimeout = 200;
    m.transport->deliver(B("<STX>L2"));
    m.link.DataRcv();
    EXPECT_EQ(m.link.Status, 5);
    // Cleared by hand so that the 3 below can come only from the next wait. It also shows that the
    // "<STX>L2" left from the last wait does not count as part of an answer in this one.
    m.link.Status = 0;
    m.link.DataRcv();
    EXPECT_EQ(m.link.Status, 3);
}

// ---- enquiry and selection against the simulated register ----

TEST(LinkOverPty, ClassicSelection)
{
    PtyLink p({"--family", "morv"});
    ASSERT_TRUE(p.open());
    p.link->Command = 'X';
    p.link->SubCode = 1;
    p.link->SendSelectionControll();
    EXPECT_EQ(p.link->Status, 0);
    // The closing EOT gets no answer, so the link returns without knowing that it arrived. The
    // simulator holds a lone EOT until the line is quiet, so the test must wait for the third
    // frame before reading the list.
    ASSERT_TRUE(p.sim.waitForReceived(3, 2000));
    const QByteArrayList rx = p.sim.received();
    EXPECT_EQ(Show(rx[0]), Show(B("<EOT>aa<ENQ>")));
    EXPECT_EQ(Show(rx[1]), Show(WithMorvBcc(B("<SOH>R-N<STX>X01<CR><ETX>"))));
    EXPECT_EQ(Show(rx[2]), Show(B("<EOT>")));
}

TEST(LinkOverPty, LargeRegisterSelection)
{
    PtyLink p({"--family", "kelv", "--id1", "B", "--id2", "X1"},
              "[Ports]\r\nPORT=Com1\r\n[TerminalAddress]\r\nID1=B\r\nID2=x1\r\n", 250);
    // The settings give the address as B and x1 and the simulator has B and X1; the enquiry on the
    // line carries them in lower case, with the first one doubled, as "bbx1".
    ASSERT_TRUE(p.open());
    p.sim.putStoreFile("data.txt", "");
    p.link->Command = 'Q';
    p.link->SubCode = 7;
    p.link->SendSelectionControll();
    EXPECT_EQ(p.link->Status, 0);
    // The selection frame carries number 01 and the closing frame 02, which leaves the counter at
    // 2. The enquiry carries no number.
    EXPECT_EQ(p.link->SeqNo, 2);
    ASSERT_TRUE(p.sim.waitForReceived(3, 2000));
    const QByteArrayList rx = p.sim.received();
    EXPECT_EQ(Show(rx[0]), Show(WithXor(B("<ENQ>bbx1<EOT>"))));
    EXPECT_EQ(Show(rx[1]), Show(WithXor(B("<SOH>S-B<STX>017<CR><LF><ETX>"))));
    EXPECT_EQ(Show(rx[2]), Show(WithXor(B("<STX>02<EOT><ETX>"))));
}

TEST(LinkOverPty, ClassicReportReceive)
{
    PtyLink p({"--family", "morv", "--frame-size", "4"});
    // The name follows the selection: the simulator looks for "report_" plus the command letter
    // and the two digits, so 'X' with sub-code 1 reads report_X01.txt.
    p.sim.putStoreFile("report_X01.txt", "L1\r\nL2\r\n");
    ASSERT_TRUE(p.open());
    p.link->Command = 'X';
    p.link->SubCode = 1;
    p.link->SendSelectionControll();
    ASSERT_EQ(p.link->Status, 0);
    // MakeEnq(0) is the poll, where 1 selects the register for sending. The EOT that ended the
    // selection does not drop the prepared report, so the poll brings its first frame. SendString
    // does not wait for an answer; DataRcv below does.
    p.link->SendString(p.link->MakeEnq(0));
    QByteArray text;
    // The limit stops a register that never sends its EOT from holding the test.
    for (int frames = 0; frames < 5; ++frames) {
        p.link->DataRcv();
        ASSERT_EQ(p.link->Status, 0);
        const QByteArray f = p.link->Frame();
        if (f[0] == EOT)
            break;
        EXPECT_TRUE(CheckBccMorv(f)) << Show(f);
        // Leaves out STX, the end character and the check character. "<STX>L1<CR><ETX>" with its
        // check is 6 bytes, so mid(1, 3) gives "L1\r".
        text += f.mid(1, f.size() - 3);
        // The acknowledge is what makes the register send its next frame, or EOT after the last
        // one.
        p.link->SendAck(1);
    }
    // The store file has CR LF line ends, but on the classic line a bare CR ends a line.
    EXPECT_EQ(text, "L1\rL2\r");
}

TEST(LinkOverPty, LargeRegisterReceive)
{
    PtyLink p({"--family", "kelv"}, QByteArray(), 250);
    p.sim.putStoreFile("ram.txt", "R1\r\nR2\r\nR3\r\n");
    ASSERT_TRUE(p.open());
    p.link->Command = 'D';
    p.link->SendSelectionControll();
    ASSERT_EQ(p.link->Status, 0);
    p.link->SendString(p.link->MakeEnq(0));
    QByteArray text;
    bool ended = false;
    for (int frames = 0; frames < 5 && !ended; ++frames) {
        p.link->DataRcv();
        ASSERT_EQ(p.link->Status, 0);
        const QByteArray f = p.link->Frame();
        // The two characters after STX are the sequence number in hex, so "0A" is 10. It must be
        // in SeqNo before SendAck, because the acknowledge repeats it.
        p.link->SeqNo = std::uint8_t(f.mid(1, 2).toInt(nullptr, 16));
        EXPECT_TRUE(p.link->CheckBccKelv(f)) << Show(f);
        // After STX and the two digits, an EOT in fourth place marks the closing frame, which
        // carries no text and is not acknowledged here.
        ended = f[3] == EOT;
        if (!ended) {
            // Leaves out STX, two digits, ETX and the check, five bytes in all: a frame holding
            // just "R1\r\n" is 9 bytes long and mid(3, 4) gives the text.
            text += f.mid(3, f.size() - 5);
            p.link->SendAck(1);
        }
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(text, "R1\r\nR2\r\nR3\r\n");
    // The acknowledge carries the sequence number of the frame it answers.
    EXPECT_EQ(Show(p.sim.received().value(4)), Show(WithXor(B("<STX>01<ACK><ETX>"))));
}

TEST(LinkOverPty, DataFramesReachTheStore)
{
    for (const bool kelv : {false, true}) {
        PtyLink p({"--family", kelv ? "kelv" : "morv"}, QByteArray(), kelv ? 250 : 0);
        ASSERT_TRUE(p.open());
        p.link->Command = 'S';
        p.link->SubCode = 90;
        p.link->SendEnq(1);
        // The line ends differ by family on the wire, but the simulator stores CR LF for both, so
        // one expected text serves.
        const QByteArray eol = kelv ? "\r\n" : "\r";
        auto sendBlock = [&](const QByteArray &block, bool first, bool last) {
            // The frame is built from a copy of the link's parameters, and StoreParams puts the
            // copy back before sending, so whatever the builder moved on is in place when the
            // answer is checked and the next block is built.
            FrameParams fp = p.link->Params();
            const QByteArray frame =
                kelv ? MakeDataFrameKelv(fp, block, first) : MakeDataFrameMorv(fp, block, first, last);
            p.link->StoreParams(fp);
            p.link->SendAndAckChk(frame, '1');
        };
        sendBlock("A1" + eol + "A2" + eol, true, false);
        sendBlock("A3" + eol, false, true);
        p.link->SendEot();
        EXPECT_EQ(p.link->Status, 0) << (kelv ? "kelv" : "morv");
        // Enquiry, two data frames and EOT make four; the unanswered EOT is again the reason for
        // waiting.
        ASSERT_TRUE(p.sim.waitForReceived(4, 2000));
        EXPECT_EQ(p.sim.storeFile("received.txt"), "A1\r\nA2\r\nA3\r\n") << (kelv ? "kelv" : "morv");
    }
}

TEST(LinkOverPty, BadCheckCharacterIsSentAgain)
{
    // The first answer to the enquiry has a wrong check character, the second is good.
    PtyLink p({"--family", "kelv", "--fault", "badbcc@1"}, QByteArray(), 250);
    ASSERT_TRUE(p.open());
    p.link->SendEnq(1);
    EXPECT_EQ(p.link->Status, 0);
    const QByteArrayList rx = p.sim.received();
    // Two equal frames mean that the enquiry was repeated once, unchanged, and that the good
    // second answer ended it.
    ASSERT_EQ(rx.size(), 2);
    EXPECT_EQ(rx[0], rx[1]);

    // A wrong sequence number in the selection's answer: the selection goes again.
    PtyLink q({"--family", "kelv", "--fault", "badseq@2"}, QByteArray(), 250);
    // Building q has mapped Com1 to its own simulator while p is still open. This does not disturb
    // p, whose port was opened before.
    ASSERT_TRUE(q.open());
    q.link->Command = 'C';
    q.link->SendEnq(1);
    q.link->SendData(q.link->MakeSelection());
    EXPECT_EQ(q.link->Status, 0);
    const QByteArrayList rq = q.sim.received();
    // Here the second answer is the spoiled one, so the list is one enquiry followed by the
    // selection twice.
    ASSERT_EQ(rq.size(), 3);
    EXPECT_EQ(rq[1], rq[2]);
}

TEST(LinkOverPty, RefusedAndBadAnswers)
{
    // An EOT or NAK refusal gives 4 (busy), an answer that is wrong or incomplete gives 5. The
    // short and noise rows set 800 ms because no complete answer comes, and all three attempts
    // then have to run out.
    const struct {
        const char *family;
        const char *fault;
        int model;
        int timeout;   // 0: the family's own
        int status;
    } cases[] = {
        {"morv", "eot", 0, 0, 4},       {"morv", "nak", 0, 0, 4},   {"morv", "wrongack", 0, 0, 5},
        {"morv", "short", 0, 800, 5},   {"morv", "noise", 0, 800, 5}, {"kelv", "eot", 250, 0, 4},
        {"kelv", "short", 250, 800, 5}, {"kelv", "noise", 250, 800, 5},
    };
    for (const auto &c : cases) {
        PtyLink p({"--family", c.family, "--fault", c.fault}, QByteArray(), c.model);
        ASSERT_TRUE(p.open());
        if (c.timeout)
            p.link->SendEnqWTime(1, c.timeout);
        else
            p.link->SendEnq(1);
        EXPECT_EQ(p.link->Status, c.status) << c.family << " " << c.fault;
        EXPECT_EQ(p.sim.received().size(), 3) << c.family << " " << c.fault << ": three attempts";
    }
}

TEST(LinkOverPty, ClassicFlashBlocks)
{
    PtyLink p({"--family", "morv"});
    ASSERT_TRUE(p.open());
    QByteArray image(1500, '\0');
    // Since 7 is odd, the low byte of i * 7 runs through all 256 values, so the image also
    // contains EOT, ETX and the other control characters. Flash data must therefore be cut by
    // length and not by end characters.
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 7);
    p.link->Command = 'O';
    p.link->SubCode = 0x10000;
    // The flash selection goes without a check character. One sent after it would be read by the
    // simulator as the start of the first block header.
    p.link->UseBcc = false;
    p.link->SendEnq(1);
    p.link->SendData(p.link->MakeSelection());
    ASSERT_EQ(p.link->Status, 0);
    // Blocks count from 1 and hold up to 1024 bytes: 1500 bytes give block 1 with 1024 and block 2
    // with the remaining 476.
    for (int block = 1, at = 0; at < image.size(); ++block, at += 1024) {
        const QByteArray bytes = image.mid(at, 1024);
        // The header announces the length, so it must be acknowledged before the data goes out.
        // The simulator reads ten hex digits whose byte values add up to 0 modulo 256: for block 1
        // with 1024 bytes (0x0400) the sum is 5, so the check is FB and the header 00010400FB.
        p.link->SendAndAckChk(MakeFlashHeader(block, int(bytes.size())), '1');
        p.link->SendAndAckChk(MakeFlashData(bytes), '1');
        ASSERT_EQ(p.link->Status, 0) << "block " << block;
    }
    p.link->SendEot();
    // Enquiry, selection, a header and a data frame for each of two blocks, and EOT: seven.
    ASSERT_TRUE(p.sim.waitForReceived(7, 2000));
    EXPECT_EQ(p.sim.storeFile("flash.bin"), image);
    EXPECT_EQ(p.sim.storeFile("flash.log"), "block 1 length 1024\nblock 2 length 476\n");
}

TEST(LinkOverPty, ClassicDateFrameOfTheAcceptedFormat)
{
    // The simulator numbers date formats as 0 or 2 for a long or short year, plus 1 when the "L"
    // part is absent. Format 2 is thus a short year with "L", which the checks on clock.txt
    // confirm.
    PtyLink p({"--family", "morv", "--date-accept", "2"});
    ASSERT_TRUE(p.open());
    p.link->Command = 'T';
    p.link->SendEnq(1);
    p.link->SendData(p.link->MakeDateData(0));
    // The simulator answers the unwanted format with NAK; to a data frame that is a bad answer, 5,
    // and not busy.
    EXPECT_EQ(p.link->Status, 5);
    p.link->SendEot();
    p.link->Status = 0;
    p.link->SendEnq(1);
    p.link->SendData(p.link->MakeDateData(2));
    EXPECT_EQ(p.link->Status, 0);
    p.link->SendEot();
    // Enquiry, three attempts at the refused date, EOT, then enquiry, date and EOT again: eight
    // frames.
    ASSERT_TRUE(p.sim.waitForReceived(8, 2000));
    const QByteArray clock = p.sim.storeFile("clock.txt");
    EXPECT_EQ(clock.indexOf('\r'), 7) << Show(clock);
    EXPECT_TRUE(clock.contains("\rL")) << Show(clock);
}

TEST(LinkOverPty, SilentClassicRegisterTimesOutAfterThreeAttempts)
{
    PtyLink p({"--family", "morv", "--fault", "silence"});
    ASSERT_TRUE(p.open());
    p.link->SendEnq(1);
    // No byte came at all, so this is a time-out (3) and not the bad answer (5) that part of a
    // frame would give.
    EXPECT_EQ(p.link->Status, 3);
    EXPECT_EQ(p.sim.received().size(), 3);
}

TEST(LinkOverPty, SilentLargeRegisterTimesOutWithTheFlashTimeOut)
{
    // A .prb data file gives the large-register family its short answer time-out.
    PtyLink p({"--family", "kelv", "--fault", "silence"}, QByteArray(), 250);
    ASSERT_TRUE(p.open());
    p.link->DataPath = QDir(p.settings.dir.path()).filePath("update.prb");
    // Checked before sending: if the file name were not recognised, three attempts at the family's
    // long time-out would take two minutes.
    ASSERT_EQ(p.link->AnswerTimeout(), 3000);
    p.link->SendEnq(1);
    EXPECT_EQ(p.link->Status, 3);
    EXPECT_EQ(p.sim.received().size(), 3);
}

TEST(LinkOverPty, AbortEndsAWaitAtOnce)
{
    PtyLink p({"--family", "morv", "--fault", "silence"});
    ASSERT_TRUE(p.open());
    // The timer must be set first, because the call below returns only when the job ends. It fires
    // inside the event loop of that wait, well before the 3 s answer time-out.
    QTimer::singleShot(200, p.link.get(), &TComDiag::AbtBtnClick);
    p.link->Command = 'X';
    p.link->SendSelectionControll();
    EXPECT_EQ(p.link->Status, 2);
    EXPECT_TRUE(p.link->Finished);
    EXPECT_EQ(p.sim.received().size(), 1) << "no further attempt after Abort";

    // Both marks of the abort are cleared by hand, so the second part shows that a plain receive,
    // with nothing sent, can be aborted too.
    p.link->Status = 0;
    p.link->Finished = false;
    QTimer::singleShot(200, p.link.get(), &TComDiag::AbtBtnClick);
    p.link->DataRcv();
    EXPECT_EQ(p.link->Status, 2);
}

TEST(LinkOverPty, ClearToSendHeldOffTimesOut)
{
    PtyLink p({"--family", "morv"});
    ASSERT_TRUE(p.open());
    HeldLineState held;
    p.link->setLineState(&held);
    // With status 0 the frame is held back for a free line instead of being dropped, and the wait
    // ends as a time-out (3).
    p.link->SendAndAckChkWTime(B("<EOT>aa<ENQ>"), '0', 200);
    EXPECT_EQ(p.link->Status, 3);
    p.link->setLineState(nullptr);
    p.link->Status = 0;
    p.link->SendEnq(1);
    EXPECT_EQ(p.link->Status, 0);
    EXPECT_EQ(p.sim.received().size(), 1) << "nothing went out while clear-to-send was off";
}

// ---- modem ----

namespace {
const QByteArray kModemSettings = "[Ports]\r\nPORT=Com1\r\n[Modem]\r\nUseModem=1\r\nTelNo=5551234\r\nInitModem=ATZ\r\n";
}

// Each way of failing to connect has its own status, and in all four ConnectModem returns false
// and leaves ModemConnected unset.
TEST(LinkModem, FailuresGiveStatuses6To9)
{
    const struct {
        const char *mode;
        int status;
    } cases[] = {{"busy", 6}, {"nocarrier", 7}, {"silent", 8}, {"error", 9}};
    for (const auto &c : cases) {
        PtyLink p({"--family", "morv", "--modem", c.mode}, kModemSettings);
        ASSERT_TRUE(p.open());
        EXPECT_FALSE(p.link->ConnectModem()) << c.mode;
        EXPECT_EQ(p.link->Status, c.status) << c.mode;
        EXPECT_FALSE(p.link->ModemConnected);
    }
}

TEST(LinkModem, ConnectTalkAndHangUp)
{
    PtyLink p({"--family", "morv", "--modem", "ok"}, kModemSettings);
    ASSERT_TRUE(p.open());
    EXPECT_TRUE(p.link->ConnectModem());
    EXPECT_EQ(p.link->Status, 0);
    EXPECT_TRUE(p.link->ModemConnected);
    p.link->SendEnq(1);
    EXPECT_EQ(p.link->Status, 0);
    // Closing the port also ends the call: the log must show the modem brought back to command
    // mode and then hung up with ATH0.
    p.link->PortClose();
    EXPECT_FALSE(p.link->ModemConnected);
    const QStringList log = p.sim.log();
    EXPECT_TRUE(log.contains("EV modem: ATZ"));
    EXPECT_TRUE(log.contains("EV modem: ATD5551234"));
    EXPECT_TRUE(log.contains("EV modem: command mode"));
    EXPECT_TRUE(log.contains("EV modem: ATH0"));
}

TEST(LinkModem, NoModemWithoutUseModemOrNumber)
{
    // Without the switch or without a number there is nothing to dial. ConnectModem then reports
    // success and writes nothing, as on a direct line.
    for (const QByteArray &modem : {QByteArray("UseModem=0\r\nTelNo=5551234"), QByteArray("UseModem=1\r\nTelNo=")}) {
        MemoryLink m;
        WriteFile(m.settings.path, "[Modem]\r\n" + modem + "\r\n");
        EXPECT_TRUE(m.link.ConnectModem());
        EXPECT_EQ(m.link.Status, 0);
        EXPECT_TRUE(m.transport->written.isEmpty());
    }
}

TEST(LinkModem, AbortWhileDiallingHangsUp)
{
    MemoryLink m;
    // Written after the link was built and opened: ConnectModem reads the modem settings when it
    // is called.
    WriteFile(m.settings.path, kModemSettings);
    // Answers OK to every AT line except the dial command, so the link is left waiting for the
    // connection when the abort comes. "+++" does not start with AT and gets no answer either.
    m.transport->answer = [](const QByteArray &bytes) {
        return bytes.startsWith("AT") && !bytes.startsWith("ATD") ? QByteArrayList{"\r\nOK\r\n"} : QByteArrayList{};
    };
    QTimer::singleShot(2500, &m.link, &TComDiag::AbtBtnClick);
    EXPECT_FALSE(m.link.ConnectModem());
    EXPECT_EQ(m.link.Status, 2);
    // The set-up line and the dial command come first, so the escape and the hang-up are entries 2
    // and 3. The ASSERT guards the indexing below.
    ASSERT_GE(m.transport->written.size(), 4);
    EXPECT_EQ(m.transport->written[2], "+++");
    EXPECT_EQ(m.transport->written[3], "ATH0\r\n");
}

// ---- window and modem text sender ----

TEST(LinkWindowTest, AbortButtonEndsTheRunningJob)
{
    MemoryLink m;
    LinkWindow window(&m.link);
    // Stays at -1 if the window never runs the job.
    int status = -1;
    window.setJob([&] {
        // No answer is scripted, so without a working Abort button this wait would last a minute
        // per attempt; the click comes after 300 ms.
        m.link.SendAndAckChkWTime(B("<EOT>aa<ENQ>"), '0', 60000);
        status = m.link.Status;
    });
    QTimer::singleShot(300, window.AbtBtn, &QPushButton::click);
    window.exec();
    EXPECT_EQ(status, 2);
    EXPECT_EQ(window.findChild<QLabel *>("LbSts1"), window.LbSts1);
    EXPECT_EQ(window.findChild<QProgressBar *>("Gauge1"), window.Gauge1);
    EXPECT_EQ(window.Gauge1->accessibleName(), QStringLiteral("Progress")) << "a screen reader names the bar";
}

TEST(LinkWindowTest, ModemTextSenderShowsTheAnswer)
{
    Settings s;
    TComSend send("Sending", "ATZ\r\n", s.path);
    auto t = std::make_unique<MemoryTransport>();
    MemoryTransport *transport = t.get();
    send.setTransport(std::move(t));
    send.PortOpen();
    transport->answer = [](const QByteArray &) { return QByteArrayList{"\r\nOK\r\n"}; };
    send.Run();
    EXPECT_EQ(transport->written.value(0), "ATZ\r\n");
    // The CR and LF characters around the answer show as one blank each, giving two blanks on
    // either side of OK.
    EXPECT_EQ(send.Status2Text(), "  OK  ");

    // One byte of answer shows nothing.
    transport->answer = [](const QByteArray &) { return QByteArrayList{"x"}; };
    send.Run();
    // The caption is back, so the OK of the run before is not left standing.
    EXPECT_EQ(send.Status2Text(), "Sending");
    EXPECT_EQ(send.Status, 0);
}

TEST(LinkWindowTest, ModemTextSenderWindowClosesItself)
{
    Settings s;
    TComSend send("Modem Setup", "AT&W\r\n", s.path);
    auto t = std::make_unique<MemoryTransport>();
    MemoryTransport *transport = t.get();
    send.setTransport(std::move(t));
    send.PortOpen();
    // Exec returns without any click and without an answer, as none is scripted here: a silent
    // modem does not keep the window open.
    EXPECT_EQ(send.Exec(nullptr), 0);
    EXPECT_EQ(transport->written.value(0), "AT&W\r\n");
}
