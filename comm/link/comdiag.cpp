// The register link: port, frame collection, send-and-check with retries and
// time-outs, one-frame receive, modem dialling.
#include "comm/link/comdiag.h"

#include "comm/link/serialtransport.h"
#include "common/filelayer.h"
#include "common/inifile.h"
#include "common/texttable.h"
#include "common/ui/errorbox.h"
#include "common/wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <cstring>

// Carries one job's talk with the register or a modem over a ByteTransport. Status steers it: 0
// lets work go on, and any other value makes the send and receive methods return at once. The
// handlers for data, time-out, lost device and Abort only change shared fields such as RxCount,
// FrameLength, TimedOut and Status, then call wake(); WaitUntil() runs a local event loop and
// tests those fields again. PortOpen() must succeed before ConnectModem() or a send can write
// anything, and PortClose() hangs up the modem before it closes the medium.
Q_LOGGING_CATEGORY(lcLink, "varrow.link", QtWarningMsg)

namespace varrow::link {

namespace {

// The longest slice of one event-loop run inside a wait: conditions that change
// without an event (a status set directly) are seen at least this often.
constexpr int kMaxSliceMs = 100;
// How often clear-to-send is polled while a frame waits for it.
constexpr int kCtsPollMs = 10;

std::string iniString(const QString &file, const char *section, const char *key, const char *def, int size)
{
    std::string value;
    common::IniReadString(section, key, def, size, file, value);
    return value;
}

// A number as the settings file writes it: decimal, or hexadecimal after "$" or "0x".
bool parseNumber(std::string text, int *value)
{
    // Only blanks are trimmed, then the prefix picks the base: " $2C" and "0x2C" both give 44, as
    // does "44". Empty or malformed text returns false and leaves *value untouched, so a caller's
    // preset default survives.
    while (!text.empty() && text.front() == ' ')
        text.erase(text.begin());
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    if (text.empty())
        return false;
    bool ok = false;
    QByteArray bytes = QByteArray::fromStdString(text);
    int v = 0;
    if (bytes.startsWith('$'))
        v = bytes.mid(1).toInt(&ok, 16);
    else if (bytes.startsWith("0x") || bytes.startsWith("0X"))
        v = bytes.mid(2).toInt(&ok, 16);
    else
        v = bytes.toInt(&ok, 10);
    if (ok)
        *value = v;
    return ok;
}

QString formText(int section, int form, int item)
{
    return common::FormText(std::uint16_t(section), form, item);
}

bool containsText(const QByteArray &bytes, const char *text) { return bytes.contains(text); }

// The line rests this long between a job's close and the next job's open.
constexpr int kLineRestMs = 500;

// When an aborted job closed its line and left the line's rest to the next
// open (none: invalid).
QElapsedTimer &sinceAbortedClose()
{
    // One clock serves the whole process, because the job that closes the line and the job that
    // opens it next are different TComDiag objects.
    static QElapsedTimer clock;
    return clock;
}

// What is left of the line's rest after an aborted job's close; the events
// meanwhile are processed but for the user's input, so no other command
// starts in it.
void restLine()
{
    QElapsedTimer &closed = sinceAbortedClose();
    if (!closed.isValid() || !QCoreApplication::instance())
        return;
    // The remainder is worked out again after each loop run, so an early return cannot shorten the
    // rest. A close 200 ms ago leaves 300 ms to wait; one more than 500 ms ago leaves nothing and
    // the loop is skipped.
    for (qint64 left = kLineRestMs - closed.elapsed(); left > 0; left = kLineRestMs - closed.elapsed()) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(int(left));
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // The rest is taken once. Without this, later opens would go on measuring from a close that
    // has already been dealt with.
    closed.invalidate();
}

} // namespace

// Each setting is compared exactly, case included, and an unknown value falls back to the default
// instead of failing: "com3" or "Com9" gives port 1, and an unlisted speed gives 38400.
PortSettings ReadPortSettings(const QString &settingsPath)
{
    struct Speed {
        const char *name;
        int baud;
    };
    static const Speed speeds[] = {{"br38400", 38400}, {"br19200", 19200}, {"br9600", 9600}, {"br4800", 4800},
                                   {"br2400", 2400},   {"br1200", 1200},   {"br600", 600}};
    PortSettings s;
    const std::string port = iniString(settingsPath, "Ports", "PORT", "Com1", 5);
    s.portNo = 1;
    for (int n = 1; n <= 8; ++n)
        if (port == "Com" + std::to_string(n))
            s.portNo = n;
    const std::string baud = iniString(settingsPath, "Ports", "BaudRate", "br38400", 10);
    s.baudRate = 38400;
    for (const Speed &sp : speeds)
        if (baud == sp.name)
            s.baudRate = sp.baud;
    s.dataBits = iniString(settingsPath, "Ports", "DataLen", "da8", 4) == "da7" ? 7 : 8;
    const std::string parity = iniString(settingsPath, "Ports", "Parity", "paNone", 7);
    s.parity = parity == "paOdd" ? Parity::Odd : parity == "paEven" ? Parity::Even : Parity::None;
    s.stopBits = iniString(settingsPath, "Ports", "Stop", "sb10", 5) == "sb20" ? 2 : 1;
    // Only an exact "0" turns the check off; any other text leaves it on.
    s.useBcc = iniString(settingsPath, "Ports", "BCC", "1", 2) != "0";
    return s;
}

// Reads the font and separator settings, then brings the receive state and timers to their
// starting point. The medium is not touched here; it is created in PortOpen() unless
// setTransport() supplied one before.
TComDiag::TComDiag(const QString &settingsPath, QObject *parent) : QObject(parent), SettingsPath(settingsPath)
{
    FontName = QString::fromLocal8Bit(iniString(SettingsPath, "Font", "Name", "MS Sans Serif", 30).c_str());
    int size = 8;
    FontSize = parseNumber(iniString(SettingsPath, "Font", "Size", "8", 4), &size) ? size : 8;
    int sep = 44;
    if (!parseNumber(iniString(SettingsPath, "Other", "Separator", "$2C", 4), &sep))
        sep = 44;
    // Only the low byte is kept, so 300 would become 44, the same as the default.
    Separator = char(sep & 0xFF);

    SetStatus1(formText(1, 3, 2));
    // A port fault or a stopped send of an earlier job is not this job's.
    common::ui::ClearPortFault();
    common::ui::ClearPartialSend();
    // Both buffers get their full size once, and the counters tell how much of them is valid.
    // Comm1Data() copies into them with memcpy, so any change of size must keep its bounds check
    // in step.
    RxBuffer = QByteArray(ReadBufferSize, '\0');
    ChunkBuffer = QByteArray(ReadBufferSize, '\0');
    FrameLength = 0;
    RxCount = 0;
    PortError = false;
    // The number of times a frame is sent in total, the first send included.
    Tries = 3;

    Timer1.setSingleShot(true);
    Timer1.setTimerType(Qt::PreciseTimer);
    connect(&Timer1, &QTimer::timeout, this, &TComDiag::Timer1Timer);
    Timer2.setInterval(1000);
    connect(&Timer2, &QTimer::timeout, this, &TComDiag::Timer2Timer);
}

// Closes the medium even when a job ends without PortClose(), though with neither the modem
// hang-up nor the rest of the line.
TComDiag::~TComDiag()
{
    if (transport_)
        transport_->close();
}

// ---- medium ----

void TComDiag::setTransport(std::unique_ptr<ByteTransport> transport)
{
    // Takes ownership; a transport set earlier is destroyed here. Passing null leaves the link
    // without a medium, and the next PortOpen() then creates the serial one.
    transport_ = std::move(transport);
    if (!transport_)
        return;
    connect(transport_.get(), &ByteTransport::dataReady, this, &TComDiag::Comm1Data);
    connect(transport_.get(), &ByteTransport::lineError, this, &TComDiag::Comm1Error);
    connect(transport_.get(), &ByteTransport::lineGone, this, &TComDiag::Comm1Gone);
}

void TComDiag::ensureTransport()
{
    if (!transport_)
        setTransport(std::make_unique<SerialTransport>());
}

bool TComDiag::ClearToSend()
{
    // A separately supplied line state takes precedence over the transport's own. With neither
    // present the line counts as not ready, so SendString() holds its frame back.
    if (lineState_)
        return lineState_->clearToSend();
    return transport_ && transport_->clearToSend();
}

bool TComDiag::WriteBytes(const QByteArray &bytes)
{
    qCDebug(lcLink).noquote() << "TX" << bytes.toHex(' ');
    if (!transport_ || !transport_->isOpen())
        return false;
    return transport_->write(bytes);
}

QByteArray TComDiag::ReceivedBytes() const
{
    // Comm1Data() sets RxCount back to 0 when it recognises a frame end and keeps the length in
    // FrameLength, so the larger of the two is what arrived. With 12 bytes pending they are 12 and
    // 0; after a complete frame of 20 they are 0 and 20.
    return RxBuffer.left(std::max(RxCount, FrameLength));
}

bool TComDiag::PortOpen()
{
    // Settings that exist but cannot be read are not replaced by defaults:
    // the link would go out on another port or speed than the user set.
    const QString unreadable = common::UnreadableFileReason(SettingsPath);
    if (!unreadable.isEmpty()) {
        Status = status::PortOpen;
        common::ui::NotePortFault(QStringLiteral("The communication settings cannot be read.\n%1").arg(unreadable));
        return false;
    }
    const PortSettings settings = ReadPortSettings(SettingsPath);
    UseBcc = settings.useBcc;
    ensureTransport();
    // Cleared before the open, since the waits and SendString() would otherwise go on treating the
    // line as lost from an earlier session.
    LineGone = false;
    restLine();
    QString error;
    if (!transport_->open(settings, &error)) {
        Status = status::PortOpen;
        common::ui::NotePortFault(error);
        return false;
    }
    return true;
}

bool TComDiag::PortClose()
{
    // The hang-up commands travel over the port, so this must come before the close.
    DisConnectModem();
    if (transport_)
        transport_->close();
    // The line rests after the close. An aborted job ends at once: the next
    // open takes what is left of the rest.
    if (AbortClicked())
        sinceAbortedClose().start();
    else
        WaitMilliseconds(500);
    if (ModemConnected) {
        // The hang-up got no "OK".
        WaitMilliseconds(500);
        // The flag is dropped even though the modem never confirmed, after a second rest of 500
        // ms; a later close would otherwise try to hang up again on a closed port.
        ModemConnected = false;
    }
    return true;
}

// ---- waits ----

void TComDiag::wake()
{
    // Ends only the innermost running wait, and does nothing when no wait is running. Handlers set
    // their fields before calling it, so a change made between waits is still seen by the first
    // test in WaitUntil().
    if (loop_)
        loop_->quit();
}

void TComDiag::ProcessMessages() { QCoreApplication::processEvents(); }

// Returns true as soon as done() holds, and otherwise its last result once ms has passed. An empty
// done makes it a plain pause that returns true. A negative ms sets no limit, so done() must then
// become true by itself, through a time-out flag for example.
bool TComDiag::WaitUntil(const std::function<bool()> &done, int ms, int pollMs)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Nothing comes over a line whose device went away: the job ends with 1.
        if (LineGone && Status == 0)
            Status = status::PortOpen;
        if (done && done())
            return true;
        const qint64 left = ms < 0 ? kMaxSliceMs : ms - clock.elapsed();
        if (left <= 0)
            return done ? done() : true;
        // Without a poll interval, a wait of 250 ms runs as slices of about 100, 100 and 50 ms; a
        // pollMs of 10 cuts each slice to at most 10 ms.
        int slice = int(std::min<qint64>(left, kMaxSliceMs));
        if (pollMs > 0)
            slice = std::min(slice, pollMs);
        QEventLoop loop;
        // Waits can nest when an event handler starts another one. The outer loop is remembered
        // and put back, so that wake() never keeps a pointer to a loop that has gone out of scope.
        QEventLoop *outer = loop_;
        loop_ = &loop;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(slice);
        loop.exec();
        loop_ = outer;
    }
}

void TComDiag::PauseUnlessAborted(int ms)
{
    // Tests for Abort and not for any non-zero Status, because between two attempts Status still
    // holds the failure of the previous one and the pause would end at once.
    WaitUntil([this] { return Status == status::Abort || LineGone; }, ms);
}

void TComDiag::WaitMilliseconds(int ms)
{
    // A pause before another try is no use on a line whose device went away.
    if (!LineGone)
        common::WaitMilliseconds(unsigned(std::max(ms, 0)));
}

// ---- status display ----

void TComDiag::SetStatus1(const QString &text)
{
    status1_ = text;
    emit status1Changed(text);
}

void TComDiag::SetStatus2(const QString &text)
{
    status2_ = text;
    emit status2Changed(text);
}

void TComDiag::FlipStatus1() { SetStatus1(status1_ != BlinkText1 ? BlinkText1 : BlinkText2); }

void TComDiag::ShowGauge(int maximum)
{
    gaugeValue_ = 0;
    emit gaugeShown(maximum);
    emit gaugeChanged(0);
}

void TComDiag::AdvanceGauge(int by)
{
    gaugeValue_ += by;
    emit gaugeChanged(gaugeValue_);
}

void TComDiag::ShowAnimation(int resource) { emit animationShown(resource); }

// ---- events ----

void TComDiag::Comm1Data()
{
    if (!transport_)
        return;
    const qint64 count = transport_->bytesAvailable();
    if (count <= 0)
        return;
    // New bytes withdraw a frame that was reported before, since they are written to the start of
    // the same buffer.
    FrameLength = 0;
    // A job that has ended reads nothing more, but the modem's answers to the
    // hang-up after it (an Abort among them) are read.
    if (Finished && Status != 0 && !talkingToModem_)
        return;
    const QByteArray chunk = transport_->read(std::min<qint64>(count, ReadBufferSize));
    std::memcpy(ChunkBuffer.data(), chunk.constData(), size_t(chunk.size()));
    qCDebug(lcLink).noquote() << "RX" << chunk.toHex(' ');
    // Checked before the copy, as RxBuffer has a fixed size. The error is set only while Status is
    // 0, so an Abort already recorded is kept.
    if (RxCount + chunk.size() > ReadBufferSize) {
        // A frame longer than the buffer: nothing is kept past it; the attempt fails.
        qCDebug(lcLink) << "frame longer than the receive buffer";
        RxCount = 0;
        if (Status == 0)
            Status = status::CommError;
        wake();
        return;
    }
    std::memcpy(RxBuffer.data() + RxCount, chunk.constData(), size_t(chunk.size()));
    RxCount += int(chunk.size());
    if (IsFrameEnd(RxBuffer.constData(), RxCount, ModelCode, ConnectType)) {
        FrameLength = RxCount;
        RxCount = 0;
        qCDebug(lcLink).noquote() << "frame" << Frame().toHex(' ');
    }
    wake();
    // Bytes beyond one read stay for the next event.
    if (transport_->bytesAvailable() > 0 && FrameLength == 0)
        QMetaObject::invokeMethod(this, &TComDiag::Comm1Data, Qt::QueuedConnection);
}

void TComDiag::Comm1Error()
{
    PortError = true;
    wake();
}

void TComDiag::Comm1Gone()
{
    LineGone = true;
    if (transport_)
        common::ui::NotePortFault(transport_->faultText());
    // The first cause is kept: an Abort or an earlier error is not replaced by the loss of the
    // device.
    if (Status == 0)
        Status = status::PortOpen;
    wake();
}

void TComDiag::Timer1Timer()
{
    Timer1.stop();
    // Only the flag is set here. The waiting method chooses the status, as it knows whether part
    // of an answer has arrived.
    TimedOut = true;
    wake();
}

void TComDiag::AbtBtnClick()
{
    // Kept apart from Status, which later steps may overwrite; PortClose() asks for the click
    // itself when it decides how to rest the line.
    abortClicked_ = true;
    Status = status::Abort;
    // The transfers end at once; each FTP operation then closes its connection.
    if (NMFTP1)
        NMFTP1->cancel();
    if (NMFTP2)
        NMFTP2->cancel();
    emit aborted();
    wake();
}

// ---- sending ----

void TComDiag::SendString(const QByteArray &frame)
{
    // Each send switches between the two blink texts, so the user sees that the job is moving.
    FlipStatus1();
    for (;;) {
        ProcessMessages();
        if (LineGone) {
            if (Status == 0)
                Status = status::PortOpen;
            return;
        }
        if (ClearToSend()) {
            WriteBytes(frame);
            ++FramesWritten;
            return;
        }
        if (TimedOut)
            Status = status::Timeout;
        if (Status != 0)
            return;
        // While the line is not ready the loop looks again every 10 ms. It sets no limit of its
        // own: the caller must have Timer1 running, or only a changed Status ends the wait.
        WaitUntil([this] { return TimedOut || Status != 0; }, kCtsPollMs);
    }
}

// The limit in milliseconds applies to each attempt, not to the whole exchange. A command 'S' with
// sub code 90 in the Hobrin family may take 45000 for each try, so three silent tries last about
// 135 seconds.
int TComDiag::AnswerTimeout() const
{
    switch (family()) {
    case Family::Kelv:
        return DataPath.endsWith(QStringLiteral(".prb"), Qt::CaseInsensitive) ? 3000 : 40000;
    case Family::Hobrin:
        return (Command == 'S' && SubCode == 90) ? 45000 : 3500;
    case Family::Morv:
        break;
    }
    return (Command == 'S' && SubCode == 1) ? 45000 : 3000;
}

void TComDiag::SendAndAckChk(const QByteArray &frame, char expected)
{
    SendAndAckChkWTime(frame, expected, AnswerTimeout());
}

void TComDiag::SendAndAckChkWTime(const QByteArray &frame, char expected, int timeoutMs)
{
    switch (family()) {
    case Family::Kelv: SendAndAckChkKelv(frame, expected, timeoutMs); return;
    case Family::Hobrin: SendAndAckChkHobrin(frame, expected, timeoutMs); return;
    case Family::Morv: break;
    }
    SendAndAckChkMorv(frame, expected, timeoutMs);
}

namespace {

// The loop the three family variants share; check() turns the answer into a status.
template <typename Check>
void sendAndCheck(TComDiag &link, const QByteArray &frame, int timeoutMs, bool pauseBetween, QTimer &timer,
                  Check check)
{
    // A job that has ended or already failed sends nothing, so callers can issue several sends in
    // a row and look at Status afterwards.
    if (link.Finished || link.Status != 0)
        return;
    for (int attempt = 1; attempt <= link.Tries; ++attempt) {
        if (pauseBetween && attempt > 1)
            link.PauseUnlessAborted(100);
        link.ClearStatus();
        // Bytes collected so far belong to an earlier exchange; left in place they would become
        // the start of the next answer.
        link.FrameLength = 0;
        link.RxCount = 0;
        link.PortError = false;
        link.ProcessMessages();
        // Nothing more goes out once Abort is clicked.
        if (link.Status == status::Abort)
            return;
        link.TimedOut = false;
        // Started before the send, so time spent waiting for clear-to-send counts against the same
        // limit as the answer.
        timer.start(timeoutMs);
        link.SendString(frame);
        // Wait for the answer frame.
        link.WaitUntil([&] { return link.FrameLength != 0 || link.Status != 0 || link.TimedOut; }, -1);
        // Silence and a broken answer are told apart: no byte at all gives Timeout, while some
        // bytes without a frame end give CommError.
        if (link.FrameLength == 0 && link.Status == 0 && link.TimedOut)
            link.Status = link.RxCount == 0 ? status::Timeout : status::CommError;
        link.TimedOut = false;
        timer.stop();
        // Check the answer.
        if (link.Status == 0)
            link.Status = check(link.Frame());
        link.PortError = false;
        link.FrameLength = 0;
        // Any other status leads to another attempt. After the last one its status stays for the
        // caller.
        if (link.Status == 0 || link.Status == status::Abort)
            return;
    }
}

} // namespace

void TComDiag::SendAndAckChkMorv(const QByteArray &frame, char expected, int timeoutMs)
{
    sendAndCheck(*this, frame, timeoutMs, false, Timer1,
                 [&](const QByteArray &answer) { return CheckAnswerMorv(answer, expected); });
}

void TComDiag::SendAndAckChkHobrin(const QByteArray &frame, char expected, int timeoutMs)
{
    sendAndCheck(*this, frame, timeoutMs, true, Timer1,
                 [&](const QByteArray &answer) { return CheckAnswerHobrin(answer, expected); });
}

void TComDiag::SendAndAckChkKelv(const QByteArray &frame, char expected, int timeoutMs)
{
    sendAndCheck(*this, frame, timeoutMs, false, Timer1,
                 [&](const QByteArray &answer) { return CheckAnswerKelv(answer, expected, SeqNo); });
}

bool TComDiag::CheckBccKelv(const QByteArray &frame) const { return varrow::link::CheckBccKelv(frame, SeqNo); }

void TComDiag::DataRcv()
{
    // Waits for one frame without sending or repeating anything. On success FrameLength stays set,
    // unlike after a send-and-check, so the caller can take the frame from the buffer.
    if (Finished || Status != 0)
        return;
    FrameLength = 0;
    RxCount = 0;
    PortError = false;
    TimedOut = false;
    Timer1.start(ReceiveTimeout);
    WaitUntil([this] { return FrameLength != 0 || Status != 0 || TimedOut; }, -1);
    if (FrameLength == 0 && Status == 0 && TimedOut)
        Status = RxCount == 0 ? status::Timeout : status::CommError;
    TimedOut = false;
    Timer1.stop();
}

// ---- modem ----

bool TComDiag::ConnectModem()
{
    // Returns true also when no modem is configured or no number is given, so the result means
    // that the job may go on; ModemConnected tells whether a call is really up.
    ModemConnected = false;
    const std::string telNo = iniString(SettingsPath, "Modem", "TelNo", "", 255);
    const std::string useModem = iniString(SettingsPath, "Modem", "UseModem", "0", 2);
    if (useModem != "1" || telNo.empty())
        return true;

    bool result = false;
    bool failed = false;
    const QString number = QString::fromLocal8Bit(telNo.c_str());
    try {
        ShowAnimation(0);
        SetStatus2(formText(1, 3, 31));
        const std::string init = iniString(SettingsPath, "Modem", "InitModem", "", 255);
        FrameLength = 0;
        RxCount = 0;
        // The modem gets its commands at once, without waiting for clear-to-send.
        WriteBytes(QByteArray::fromStdString(init) + "\r\n");
        // The full 2 seconds pass even if the answer comes sooner, and only Abort cuts them short.
        // The answer is then judged from everything received.
        WaitUntil([this] { return Status == status::Abort; }, 20 * 100);
        if (Status != status::Abort) {
            QByteArray answer = ReceivedBytes();
            if (answer.size() < 2) {
                Status = status::ModemNoAnswer;
            } else if (!containsText(answer, "OK")) {
                Status = status::ModemError;
            } else {
                SetStatus2(formText(1, 3, 32) + number);
                FrameLength = 0;
                RxCount = 0;
                WriteBytes("ATD" + QByteArray::fromStdString(telNo) + "\r\n");
                bool decided = false;
                // Each poll waits 100 ms and searches all the text since dialling, so a reply
                // arriving in pieces is still found. "CONNECT 9600" counts as connected, because
                // the word only has to occur somewhere.
                for (int poll = 0; poll < DialPolls && Status != status::Abort && !decided; ++poll) {
                    WaitUntil([this] { return Status == status::Abort; }, 100);
                    answer = ReceivedBytes();
                    if (answer.size() < 2)
                        continue;
                    if (containsText(answer, "CONNECT")) {
                        SetStatus2(formText(1, 3, 33) + number);
                        result = true;
                        ModemConnected = true;
                        decided = true;
                    } else if (containsText(answer, "BUSY")) {
                        Status = status::ModemBusy;
                        decided = true;
                    } else if (containsText(answer, "NO CARRIER")) {
                        Status = status::ModemNoCarrier;
                        decided = true;
                    }
                }
                if (!decided && Status != status::Abort)
                    Status = status::ModemError;
            }
        }
    } catch (...) {
        failed = true;
    }
    // Calls the hang-up directly, because DisConnectModem() acts only when ModemConnected is set,
    // and a modem stopped in the middle of dialling has not got that far.
    if (Status == status::Abort || failed)
        SendDisConnectModemCommand();
    return result;
}

bool TComDiag::DisConnectModem()
{
    if (ModemConnected)
        return SendDisConnectModemCommand();
    return false;
}

bool TComDiag::SendDisConnectModemCommand()
{
    // Lets Comm1Data() read the modem's replies even after the job has ended. The destructor
    // restores the former value on every way out, exceptions included.
    struct Talking {
        bool &flag;
        bool was = flag;
        explicit Talking(bool &f) : flag(f) { flag = true; }
        ~Talking() { flag = was; }
    } talking{talkingToModem_};
    ShowAnimation(0);
    SetStatus2(formText(1, 3, 34));
    FrameLength = 0;
    RxCount = 0;
    // The escape "+++" is recognised only with silence before and after it, hence the pauses on
    // both sides and no line end behind it.
    WaitMilliseconds(2000);
    WriteBytes("+++");
    WaitMilliseconds(2000);
    // Drops the modem's reply to the escape, so that its "OK" is not taken for the answer to the
    // hang-up.
    FrameLength = 0;
    RxCount = 0;
    WriteBytes("ATH0\r\n");
    WaitMilliseconds(2000);
    const QByteArray answer = ReceivedBytes();
    if (answer.size() >= 2 && containsText(answer, "OK")) {
        ModemConnected = false;
        return true;
    }
    // ModemConnected stays as it was, which is how PortClose() learns that the hang-up was not
    // confirmed.
    return false;
}

} // namespace varrow::link
