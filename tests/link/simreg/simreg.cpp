// simreg: a simulated cash register on a pseudo-terminal, for the link tests.
//
// It opens a pseudo-terminal pair, prints "PTY <slave path>" on its standard
// output and then answers on the master side as a register of the classic family
// (frames framed by SOH/STX ... ETX/ETB and an xor check after the SOH/STX) or of
// the large-register family (sequence-numbered frames with an xor over the whole
// frame). It can play a Hayes modem in front of the register and make faults on
// request. It ends when its standard input closes or on SIGTERM.
//
// It is written from the frame descriptions alone and shares no code with the
// link it tests.
//
// Command line:
//   --family morv|kelv      framing family (default morv)
//   --bcc 0|1               frames carry a check character (default 1)
//   --id1 C --id2 TEXT      terminal address the register answers to (default "A", "")
//   --store DIR             the register's store (see below); default: none
//   --fault KIND[@N[-M]|@*] a fault at the register's N-th transmission (1-based;
//                           "*" every one; N-M a range). Repeatable. KIND is one of
//                           silence  send nothing
//                           nak      send a NAK instead of the answer
//                           eot      send EOT (busy) instead of the answer
//                           badbcc   send the answer with a wrong check character
//                           badseq   send the answer with a wrong sequence number (kelv)
//                           wrongack answer DLE '1' where '0' is due and the other way (morv)
//                           short    send only the first byte of the answer
//                           noise    send bytes that end no frame instead of the answer
//   --modem MODE            play a Hayes modem first: ok (OK, CONNECT), busy, nocarrier,
//                           silent (no answer to the init string), error (ERROR to it),
//                           noanswer (OK, then nothing to the dial command)
//                           (the flash selection "F-C" and its blocks never carry one)
//   --frame-size N          text bytes per data frame the register sends (default 200)
//   --date-accept N         accept only the classic date format of attempt N (0: D yyyymmdd
//                           with leap digit, 1: without, 2: D yymmdd with, 3: without);
//                           other formats are answered with NAK. Default: every format
//   --log FILE              log every byte string: "RX <hex>", "TX <hex>", "EV <text>"
//   --flash-busy N          answer EOT (busy) to every header of flash block N
//   --adapter N             classic registers behind a network adapter numbered N: the
//                           adapter's check (EOT, N in two digits, ENQ) is answered with
//                           --adapter-answer: ready (EOT "#", default), busy (EOT '"'),
//                           refused (EOT "!"), dle0 (DLE "0") or silent (nothing); a check
//                           for another number gets nothing
//   --terminal N            behind the adapter: the register's number (default 1); its
//                           enquiry (EOT, N in two digits, ENQ) selects it, or polls it
//                           when it has data to send; the end of its data is EOT EOT
//
// Store (plain text files in DIR; lines end with CR LF when the register writes them):
//   data.txt        what the register sends for a preset/data receive (classic "D",
//                   large-register "S-B")
//   ram.txt         what a large register sends for a RAM receive ("M-D")
//   report_<L><NN>.txt  report text for letter L (X, Z, F) and number NN (two digits)
//   received.txt    every data line the register was sent (appended)
//   clock.txt       the text of the last date frame (classic: "D..<CR>T..", large:
//                   the record "190,1,yymmddhhnnss")
//   mac.txt         the last MAC frame text
//   flash.bin       the flash image received after a classic "F-C" selection (appended
//                   block by block; flash.log gets "block N length L" per block)
//   cleared         created by a clear request ("C-A" or "R-N" C)

#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr char SOH = 0x01, STX = 0x02, ETX = 0x03, EOT = 0x04, ENQ = 0x05, ACK = 0x06, LF = 0x0A,
               CR = 0x0D, DLE = 0x10, NAK = 0x15, ETB = 0x17;

using Bytes = std::string;

struct Fault {
    std::string kind;
    long from = 0, to = 0;  // transmission numbers; 0..0 with all = every one
    bool all = false;
};

struct Options {
    bool kelv = false;
    bool bcc = true;
    std::string id1 = "A", id2;
    std::string store;
    std::vector<Fault> faults;
    std::string modem;
    size_t frameSize = 200;
    int dateAccept = -1;
    std::string log;
    long flashBusy = 0;
    int adapter = -1;
    int terminal = 1;
    std::string adapterAnswer = "ready";
};

Options opt;
FILE *logFile = nullptr;
int master = -1;
volatile sig_atomic_t stopRequested = 0;

std::string hex(const Bytes &b)
{
    std::string out;
    char buf[4];
    for (unsigned char c : b) {
        std::snprintf(buf, sizeof buf, "%02x ", c);
        out += buf;
    }
    if (!out.empty())
        out.pop_back();
    return out;
}

void logLine(const char *tag, const std::string &text)
{
    if (!logFile)
        return;
    std::fprintf(logFile, "%s %s\n", tag, text.c_str());
    std::fflush(logFile);
}

std::string upper(std::string s)
{
    for (char &c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

std::string lower(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// ---- store ----

std::string storePath(const std::string &name) { return opt.store + "/" + name; }

bool readStoreLines(const std::string &name, std::vector<std::string> &lines)
{
    if (opt.store.empty())
        return false;
    std::ifstream in(storePath(name), std::ios::binary);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return true;
}

void appendStore(const std::string &name, const std::string &text)
{
    if (opt.store.empty())
        return;
    std::ofstream out(storePath(name), std::ios::binary | std::ios::app);
    out << text;
}

void writeStore(const std::string &name, const std::string &text)
{
    if (opt.store.empty())
        return;
    std::ofstream out(storePath(name), std::ios::binary | std::ios::trunc);
    out << text;
}

// ---- check characters, written from the frame descriptions ----

// Classic: xor of the bytes after the first SOH or STX up to and including the
// first ETX or ETB.
char classicCheck(const Bytes &frame)
{
    size_t start = frame.find_first_of(std::string{SOH, STX});
    char x = 0;
    if (start == std::string::npos)
        return x;
    for (size_t i = start + 1; i < frame.size(); ++i) {
        x ^= frame[i];
        if (frame[i] == ETX || frame[i] == ETB)
            break;
    }
    return x;
}

char xorAll(const Bytes &frame)
{
    char x = 0;
    for (char c : frame)
        x ^= c;
    return x;
}

std::string hex2(unsigned v)
{
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X", v & 0xFF);
    return buf;
}

// ---- output with faults ----

long transmissions = 0;

const Fault *faultFor(long n)
{
    for (const Fault &f : opt.faults)
        if (f.all || (n >= f.from && n <= f.to))
            return &f;
    return nullptr;
}

void writeRaw(const Bytes &bytes)
{
    logLine("TX", hex(bytes));
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(master, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                usleep(1000);
                continue;
            }
            return;
        }
        done += size_t(n);
    }
}

// Sends one transmission of the register. `kelvSeqAt` is the index of the
// sequence number's first digit (-1 when the frame has none); the check
// character, when the frame has one, is its last byte.
void transmit(Bytes frame, int kelvSeqAt = -1, bool hasCheck = true)
{
    ++transmissions;
    const Fault *f = faultFor(transmissions);
    if (!f) {
        writeRaw(frame);
        return;
    }
    logLine("EV", "fault " + f->kind + " at transmission " + std::to_string(transmissions));
    const std::string &k = f->kind;
    if (k == "silence")
        return;
    if (k == "nak") {
        writeRaw(Bytes(1, NAK));
        return;
    }
    if (k == "eot") {
        if (opt.kelv) {
            // The refusal in the frame the PC expects: EOT where the ACK stands.
            Bytes r = frame;
            size_t at = r.find(ACK);
            if (at != std::string::npos) {
                r[at] = EOT;
                if (hasCheck)
                    r.back() = xorAll(r.substr(0, r.size() - 1));
                writeRaw(r);
                return;
            }
        }
        writeRaw(Bytes(1, EOT));
        return;
    }
    if (k == "badbcc" && hasCheck && !frame.empty()) {
        frame.back() = char(frame.back() ^ 0x5A);
        writeRaw(frame);
        return;
    }
    if (k == "badseq" && kelvSeqAt >= 0) {
        frame[kelvSeqAt] = frame[kelvSeqAt] == 'F' ? '0' : 'F';
        if (hasCheck)
            frame.back() = xorAll(frame.substr(0, frame.size() - 1));
        writeRaw(frame);
        return;
    }
    if (k == "wrongack" && frame.size() == 2 && frame[0] == DLE) {
        frame[1] = frame[1] == '0' ? '1' : '0';
        writeRaw(frame);
        return;
    }
    if (k == "short" && !frame.empty()) {
        writeRaw(frame.substr(0, 1));
        return;
    }
    if (k == "noise") {
        writeRaw("\x7f\x55\x7f");
        return;
    }
    writeRaw(frame);
}

// ---- register state ----

enum class Mode { Idle, Selected, Receiving };

Mode mode = Mode::Idle;
std::vector<Bytes> outgoing;  // data frames the register will send when polled
size_t outNext = 0;
bool outPending = false;      // a receive was selected: data waits for the poll
Bytes lastSent;               // last data frame sent (for a NAK)
unsigned kelvSeq = 0;         // sequence number of the frames the register sends

// Text lines in frames of at most frameSize bytes.
std::vector<std::string> cutBlocks(const std::vector<std::string> &lines, const char *eol)
{
    std::vector<std::string> blocks;
    std::string block;
    for (const std::string &line : lines) {
        std::string l = line + eol;
        if (!block.empty() && block.size() + l.size() > opt.frameSize) {
            blocks.push_back(block);
            block.clear();
        }
        block += l;
    }
    if (!block.empty())
        blocks.push_back(block);
    return blocks;
}

void prepareOutgoing(const std::string &storeName)
{
    std::vector<std::string> lines;
    readStoreLines(storeName, lines);
    logLine("EV", "prepare " + storeName + " (" + std::to_string(lines.size()) + " lines)");
    outgoing.clear();
    outNext = 0;
    outPending = true;
    if (opt.kelv) {
        const auto blocks = cutBlocks(lines, "\r\n");
        for (const std::string &b : blocks)
            outgoing.push_back(b);
    } else {
        const auto blocks = cutBlocks(lines, "\r");
        for (const std::string &b : blocks)
            outgoing.push_back(b);
    }
}

// Sends the next data frame, or the end frame when none is left.
void sendNextData()
{
    if (outNext >= outgoing.size()) {
        Bytes end;
        if (opt.kelv) {
            ++kelvSeq;
            end = Bytes(1, STX) + hex2(kelvSeq) + EOT + ETX;
            end += xorAll(end);
            lastSent = end;
            transmit(end, 1);
        } else {
            // Behind the adapter a lone EOT ends no frame: the end is EOT and one more byte
            // that is neither of the adapter's EOT answers ('"' busy, '#' no register).
            end = opt.adapter >= 0 ? Bytes{EOT, EOT} : Bytes(1, EOT);
            lastSent = end;
            transmit(end, -1, false);
        }
        outPending = false;
        outgoing.clear();
        outNext = 0;
        return;
    }
    const std::string &text = outgoing[outNext++];
    Bytes f;
    if (opt.kelv) {
        ++kelvSeq;
        f = Bytes(1, STX) + hex2(kelvSeq) + text + ETX;
        f += xorAll(f);
        lastSent = f;
        transmit(f, 1);
    } else {
        const bool last = outNext >= outgoing.size();
        f = Bytes(1, STX) + text + (last ? ETX : ETB);
        if (opt.bcc)
            f += classicCheck(f);
        lastSent = f;
        transmit(f, -1, opt.bcc);
    }
}

void resendLast()
{
    if (!lastSent.empty())
        transmit(lastSent, opt.kelv ? 1 : -1, opt.kelv || opt.bcc);
}

// Stores the lines of a data block the PC sent.
void storeReceived(const std::string &block)
{
    std::string text;
    for (size_t i = 0; i < block.size(); ++i) {
        char c = block[i];
        if (c == CR) {
            text += "\r\n";
            if (i + 1 < block.size() && block[i + 1] == LF)
                ++i;
        } else {
            text += c;
        }
    }
    appendStore("received.txt", text);
}

// ---- classic family ----

void classicAnswer(char digit) { transmit(Bytes{DLE, digit}, -1, false); }

// Flash update after "F-C": header frames (block number and length as four hex
// digits each, then two check digits) and data frames (the block's bytes, then two
// check digits), neither with STX/ETX; the sum of all values plus the check is 0.
bool flashMode = false;
long flashLength = -1;   // length of the block whose data frame is due; -1: a header is due
long flashBlock = 0;

int hexValue(const std::string &s)
{
    char *end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 16);
    return (end && *end == 0 && !s.empty()) ? int(v) : -1;
}

bool flashTake(Bytes &buf, bool quiet)
{
    if (buf.empty())
        return false;
    if (flashLength < 0) {
        if (buf[0] == EOT) {
            if (buf.size() == 1 && !quiet)
                return false;
            logLine("RX", hex(buf.substr(0, 1)));
            buf.erase(0, 1);
            flashMode = false;
            logLine("EV", "flash end");
            return true;
        }
        if (buf.size() < 10)
            return false;
        const Bytes f = buf.substr(0, 10);
        logLine("RX", hex(f));
        buf.erase(0, 10);
        const int b1 = hexValue(f.substr(0, 2)), b2 = hexValue(f.substr(2, 2)), l1 = hexValue(f.substr(4, 2)),
                  l2 = hexValue(f.substr(6, 2)), sum = hexValue(f.substr(8, 2));
        if (b1 < 0 || b2 < 0 || l1 < 0 || l2 < 0 || sum < 0 || (b1 + b2 + l1 + l2 + sum) % 256 != 0) {
            transmit(Bytes(1, NAK), -1, false);
            return true;
        }
        flashBlock = b1 * 256 + b2;
        if (flashBlock == opt.flashBusy) {
            logLine("EV", "flash block " + std::to_string(flashBlock) + " refused");
            transmit(Bytes(1, EOT), -1, false);
            return true;
        }
        flashLength = l1 * 256 + l2;
        classicAnswer('1');
        return true;
    }
    const size_t need = size_t(flashLength) + 2;
    if (buf.size() < need)
        return false;
    const Bytes f = buf.substr(0, need);
    logLine("RX", hex(f));
    buf.erase(0, need);
    unsigned total = 0;
    for (long i = 0; i < flashLength; ++i)
        total += static_cast<unsigned char>(f[size_t(i)]);
    const int sum = hexValue(f.substr(size_t(flashLength), 2));
    if (sum < 0 || (total + unsigned(sum)) % 256 != 0) {
        flashLength = -1;
        transmit(Bytes(1, NAK), -1, false);
        return true;
    }
    appendStore("flash.bin", f.substr(0, size_t(flashLength)));
    appendStore("flash.log", "block " + std::to_string(flashBlock) + " length " + std::to_string(flashLength) + "\n");
    flashLength = -1;
    classicAnswer('1');
    return true;
}

bool addressMatches(const std::string &addr, bool *select)
{
    const std::string want = opt.id1 + opt.id1 + opt.id2;
    if (addr == lower(want)) {
        *select = true;
        return true;
    }
    if (addr == upper(want)) {
        *select = false;
        return true;
    }
    return false;
}

void classicEnquiry(const std::string &addr)
{
    bool select = false;
    if (!addressMatches(addr, &select)) {
        logLine("EV", "enquiry for another address");
        return;
    }
    if (select) {
        mode = Mode::Selected;
        classicAnswer('0');
        return;
    }
    // Poll: the register sends its data.
    if (outPending)
        sendNextData();
    else
        transmit(Bytes(1, EOT), -1, false);
}

void classicSelection(const std::string &head, const std::string &text)
{
    if (head == "R-N") {
        const char cmd = text.empty() ? 0 : text[0];
        const std::string arg = text.size() >= 3 ? text.substr(1, 2) : std::string();
        if (cmd == 'C')
            writeStore("cleared", "");
        else if (cmd == 'D')
            prepareOutgoing("data.txt");
        else if (cmd == 'X' || cmd == 'Z' || cmd == 'F')
            prepareOutgoing(std::string("report_") + cmd + arg + ".txt");
        logLine("EV", "select " + text.substr(0, 3));
        // Behind the adapter the register sends at once what was asked for.
        if (opt.adapter >= 0 && outPending)
            sendNextData();
        else
            classicAnswer('1');
        return;
    }
    if (head == "D-T") {
        std::string clock = text;
        while (!clock.empty() && clock.back() == CR)
            clock.pop_back();
        if (opt.dateAccept >= 0) {
            const size_t cr = clock.find(CR);
            const bool longYear = cr == 9;
            const bool leap = clock.find(std::string(1, CR) + "L") != std::string::npos;
            const int format = (longYear ? 0 : 2) + (leap ? 0 : 1);
            if (format != opt.dateAccept) {
                logLine("EV", "date format " + std::to_string(format) + " refused");
                transmit(Bytes(1, NAK), -1, false);
                return;
            }
        }
        writeStore("clock.txt", clock);
        classicAnswer('1');
        return;
    }
    if (head == "M-M" || head == "M-C") {
        mode = Mode::Receiving;
        storeReceived(text);
        classicAnswer('1');
        return;
    }
    if (head == "F-C") {
        flashMode = true;
        flashLength = -1;
        writeStore("flash.bin", "");
        writeStore("flash.log", "");
        classicAnswer('1');
        return;
    }
    classicAnswer('1');
}

void classicFrame(const Bytes &f, bool checked)
{
    // Verify the check character.
    if (opt.bcc && checked) {
        const char want = classicCheck(f.substr(0, f.size() - 1));
        if (f.back() != want) {
            logLine("EV", "bad check character");
            transmit(Bytes(1, NAK), -1, false);
            return;
        }
    }
    const size_t stx = f.find(STX);
    size_t end = f.find_first_of(std::string{ETX, ETB}, stx);
    const std::string text = f.substr(stx + 1, end - stx - 1);
    if (f[0] == SOH) {
        const std::string head = f.substr(1, stx - 1);
        classicSelection(head, text);
        return;
    }
    // A following data frame.
    storeReceived(text);
    classicAnswer('1');
}

// Takes one complete classic frame from the front of buf; false when none is complete.
bool classicTake(Bytes &buf, bool quiet)
{
    if (flashMode)
        return flashTake(buf, quiet);
    if (buf.empty())
        return false;
    const char c = buf[0];
    if (c == EOT) {
        const bool alone = buf.size() > 1
                           && (buf[1] == SOH || buf[1] == STX || buf[1] == EOT || buf[1] == DLE || buf[1] == NAK);
        const size_t enq = alone ? std::string::npos : buf.find(ENQ);
        if (enq != std::string::npos && enq <= 11) {
            const std::string addr = buf.substr(1, enq - 1);
            logLine("RX", hex(buf.substr(0, enq + 1)));
            buf.erase(0, enq + 1);
            classicEnquiry(addr);
            return true;
        }
        if (buf.size() == 1 && !quiet)
            return false;
        if (!alone && buf.size() <= 11 && !quiet)
            return false;
        logLine("RX", hex(buf.substr(0, 1)));
        buf.erase(0, 1);
        logLine("EV", "end of session");
        mode = Mode::Idle;
        return true;
    }
    if (c == DLE) {
        if (buf.size() < 2)
            return false;
        logLine("RX", hex(buf.substr(0, 2)));
        buf.erase(0, 2);
        if (outPending || outNext > 0)
            sendNextData();
        return true;
    }
    if (c == NAK) {
        logLine("RX", hex(buf.substr(0, 1)));
        buf.erase(0, 1);
        resendLast();
        return true;
    }
    if (c == SOH || c == STX) {
        const size_t term = buf.find_first_of(std::string{ETX, ETB});
        if (term == std::string::npos)
            return false;
        // The flash selection goes without a check character.
        const bool flash = buf.compare(0, 4, std::string(1, SOH) + "F-C") == 0;
        const size_t len = term + 1 + (opt.bcc && !flash ? 1 : 0);
        if (buf.size() < len)
            return false;
        const Bytes f = buf.substr(0, len);
        logLine("RX", hex(f));
        buf.erase(0, len);
        classicFrame(f, !flash);
        return true;
    }
    logLine("EV", "noise byte " + hex(buf.substr(0, 1)));
    buf.erase(0, 1);
    return true;
}

// ---- network adapter ----

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The adapter's connection check: EOT, two digits, ENQ.
bool adapterTake(Bytes &buf)
{
    if (opt.adapter < 0 || buf.empty() || buf[0] != EOT)
        return false;
    if (buf.size() < 4)
        return false;
    if (!isDigit(buf[1]) || !isDigit(buf[2]))
        return false;
    if (buf[3] == SOH) {
        // A flash download request: EOT nn SOH "FRP" ENQ STX "S" nn ETX and its check.
        const size_t etx = buf.find(ETX);
        if (buf.compare(3, 5, std::string(1, SOH) + "FRP" + ENQ) != 0)
            return false;
        if (etx == std::string::npos || buf.size() < etx + 1 + (opt.bcc ? 1 : 0))
            return false;
        const size_t len = etx + 1 + (opt.bcc ? 1 : 0);
        const Bytes frame = buf.substr(0, len);
        logLine("RX", hex(frame));
        buf.erase(0, len);
        const size_t stx = frame.find(STX);
        if (stx != std::string::npos && stx + 1 < frame.size() && frame[stx + 1] == 'X') {
            // The flash report request: "X", the report number, an optional "/" text.
            const std::string number = frame.substr(stx + 2, 2);
            logLine("EV", "flash report request " + frame.substr(stx + 1, etx - stx - 1));
            prepareOutgoing("report_F" + number + ".txt");
            sendNextData();
            return true;
        }
        logLine("EV", "flash download request");
        mode = Mode::Selected;
        classicAnswer('0');
        return true;
    }
    if (buf[3] != ENQ)
        return false;
    logLine("RX", hex(buf.substr(0, 4)));
    const int number = (buf[1] - '0') * 10 + (buf[2] - '0');
    buf.erase(0, 4);
    if (number == opt.terminal && number != opt.adapter) {
        logLine("EV", "enquiry behind the adapter");
        if (outPending || outNext > 0) {
            sendNextData();
        } else {
            mode = Mode::Selected;
            classicAnswer('0');
        }
        return true;
    }
    logLine("EV", "adapter check " + std::to_string(number));
    if (number != opt.adapter || opt.adapterAnswer == "silent")
        return true;
    if (opt.adapterAnswer == "busy")
        writeRaw(Bytes{EOT, '"'});
    else if (opt.adapterAnswer == "refused")
        writeRaw(Bytes{EOT, '!'});
    else if (opt.adapterAnswer == "dle0")
        writeRaw(Bytes{DLE, '0'});
    else
        writeRaw(Bytes{EOT, '#'});
    return true;
}

// ---- large-register family ----

void kelvAnswer(unsigned seq, char what)
{
    Bytes a = Bytes(1, STX) + hex2(seq) + what + ETX;
    a += xorAll(a);
    transmit(a, 1);
}

void kelvEnquiryAnswer(char what)
{
    Bytes a{STX, what, ETX};
    a += xorAll(a);
    transmit(a);
}

unsigned seqOf(const Bytes &f, size_t stx)
{
    if (stx + 2 >= f.size())
        return 0;
    return unsigned(std::strtoul(f.substr(stx + 1, 2).c_str(), nullptr, 16));
}

void kelvFrame(const Bytes &f)
{
    const bool mac = f.compare(0, 4, std::string(1, SOH) + "MAC") == 0;
    if (!mac && opt.bcc && f.back() != xorAll(f.substr(0, f.size() - 1))) {
        logLine("EV", "bad check character");
        const size_t stx = f.find(STX);
        kelvAnswer(stx == std::string::npos ? 0 : seqOf(f, stx), NAK);
        return;
    }
    const size_t stx = f.find(STX);
    if (mac) {
        const size_t end = f.find(ETX, stx);
        writeStore("mac.txt", f.substr(stx + 1, end - stx - 1));
        kelvAnswer(0, ACK);
        return;
    }
    const unsigned seq = seqOf(f, stx);
    const size_t end = f.find_first_of(std::string{ETX, ETB}, stx);
    const std::string body = f.substr(stx + 3, end - stx - 3);  // after STX hh
    if (f[0] == STX) {
        // An acknowledge, NAK or end frame of the PC, or a following data frame.
        if (body.size() == 1 && body[0] == ACK) {
            if (outPending || outNext > 0)
                sendNextData();
            return;
        }
        if (body.size() == 1 && body[0] == NAK) {
            resendLast();
            return;
        }
        if (body.size() == 1 && body[0] == EOT) {
            logLine("EV", "end of session");
            mode = Mode::Idle;
            return;
        }
        storeReceived(body);
        kelvAnswer(seq, ACK);
        return;
    }
    const std::string head = f.substr(1, stx - 1);
    logLine("EV", "select " + head);
    if (head == "C-A") {
        writeStore("cleared", "");
    } else if (head == "M-D") {
        prepareOutgoing("ram.txt");
    } else if (head == "S-B") {
        prepareOutgoing("data.txt");
    } else if (head == "L-R" || head == "I-R") {
        const std::string sel = head == "I-R" ? body.substr(3) : body;
        prepareOutgoing("report_" + sel.substr(0, 3) + ".txt");
    } else if (head == "F-R" || head == "I-F") {
        prepareOutgoing("report_F00.txt");
    } else if (head == "P-L" || head == "P-I" || head == "D-P" || head == "D-I" || head == "M-L") {
        std::string data = body;
        if ((head == "P-I" || head == "D-I") && data.size() >= 3)
            data = data.substr(3);
        if (data.rfind("190", 0) == 0 && data.size() > 4 && data[4] == '1') {
            std::string clock = data;
            while (!clock.empty() && (clock.back() == CR || clock.back() == LF))
                clock.pop_back();
            writeStore("clock.txt", clock);
        } else {
            storeReceived(data);
        }
    }
    kelvAnswer(seq, ACK);
}

bool kelvTake(Bytes &buf)
{
    if (buf.empty())
        return false;
    const char c = buf[0];
    if (c == ENQ) {
        const size_t eot = buf.find(EOT);
        // A classic enquiry (EOT, address, ENQ) ends with its ENQ. Another ENQ before
        // any EOT, or an EOT with no address before it, shows that this ENQ began no
        // frame of the large register: it is dropped and the next byte starts afresh.
        const size_t nextEnq = buf.find(ENQ, 1);
        const bool classicEnq = (nextEnq != std::string::npos && (eot == std::string::npos || nextEnq < eot)) ||
                                (eot != std::string::npos && eot < 3);
        if (classicEnq) {
            logLine("RX", hex(buf.substr(0, 1)));
            logLine("EV", "enquiry of the classic series ignored");
            buf.erase(0, 1);
            return true;
        }
        if (eot == std::string::npos)
            return false;
        const size_t len = eot + 1 + (opt.bcc ? 1 : 0);
        if (buf.size() < len)
            return false;
        const Bytes f = buf.substr(0, len);
        logLine("RX", hex(f));
        buf.erase(0, len);
        if (opt.bcc && f.back() != xorAll(f.substr(0, f.size() - 1))) {
            logLine("EV", "bad check character");
            return true;
        }
        bool select = false;
        if (!addressMatches(f.substr(1, eot - 1), &select)) {
            logLine("EV", "enquiry for another address");
            return true;
        }
        kelvSeq = 0;
        if (select) {
            mode = Mode::Selected;
            kelvEnquiryAnswer(ACK);
        } else if (outPending) {
            sendNextData();
        } else {
            kelvEnquiryAnswer(EOT);
        }
        return true;
    }
    if (c == SOH || c == STX) {
        const bool mac = buf.compare(0, 4, std::string(1, SOH) + "MAC") == 0;
        const size_t term = buf.find_first_of(std::string{ETX, ETB});
        if (term == std::string::npos)
            return false;
        const size_t len = term + 1 + (opt.bcc && !mac ? 1 : 0);
        if (buf.size() < len)
            return false;
        const Bytes f = buf.substr(0, len);
        logLine("RX", hex(f));
        buf.erase(0, len);
        kelvFrame(f);
        return true;
    }
    logLine("EV", "noise byte " + hex(buf.substr(0, 1)));
    buf.erase(0, 1);
    return true;
}

// ---- modem ----

enum class ModemState { Command, Online, Off };
ModemState modemState = ModemState::Off;

void modemSay(const char *text)
{
    if (opt.modem == "silent")
        return;
    writeRaw(std::string("\r\n") + text + "\r\n");
}

// Handles modem command lines; false when buf holds no complete line.
bool modemTake(Bytes &buf)
{
    if (modemState == ModemState::Online) {
        const size_t esc = buf.find("+++");
        if (esc == std::string::npos)
            return false;
        logLine("RX", hex(buf.substr(0, esc + 3)));
        buf.erase(0, esc + 3);
        modemState = ModemState::Command;
        logLine("EV", "modem: command mode");
        modemSay("OK");
        return true;
    }
    const size_t cr = buf.find(CR);
    if (cr == std::string::npos)
        return false;
    std::string line = buf.substr(0, cr);
    logLine("RX", hex(buf.substr(0, cr + 1)));
    buf.erase(0, cr + 1);
    while (!buf.empty() && buf[0] == LF)
        buf.erase(0, 1);
    const std::string cmd = upper(line);
    logLine("EV", "modem: " + cmd);
    if (cmd.rfind("ATD", 0) == 0) {
        if (opt.modem == "ok") {
            modemSay("CONNECT 9600");
            modemState = ModemState::Online;
        } else if (opt.modem == "busy") {
            modemSay("BUSY");
        } else if (opt.modem == "nocarrier") {
            modemSay("NO CARRIER");
        }
        return true;
    }
    if (cmd.rfind("AT", 0) == 0) {
        if (opt.modem == "error")
            modemSay("ERROR");
        else if (opt.modem != "silent")
            modemSay("OK");
        return true;
    }
    return true;
}

// ---- main loop ----

bool parseFault(const std::string &spec, Fault &f)
{
    const size_t at = spec.find('@');
    f.kind = spec.substr(0, at);
    if (at == std::string::npos) {
        f.all = true;
        return true;
    }
    const std::string n = spec.substr(at + 1);
    if (n == "*") {
        f.all = true;
        return true;
    }
    const size_t dash = n.find('-');
    f.from = std::atol(n.substr(0, dash).c_str());
    f.to = dash == std::string::npos ? f.from : std::atol(n.substr(dash + 1).c_str());
    return f.from > 0 && f.to >= f.from;
}

int usage()
{
    std::fprintf(stderr, "usage: simreg [--family morv|kelv] [--bcc 0|1] [--id1 C] [--id2 T] [--store DIR]\n"
                         "              [--fault KIND[@N[-M]|@*]]... [--modem MODE] [--frame-size N] [--log FILE]\n");
    return 2;
}

void onSignal(int) { stopRequested = 1; }

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--family") {
            const std::string f = next();
            if (f != "morv" && f != "kelv")
                return usage();
            opt.kelv = f == "kelv";
        } else if (a == "--bcc") {
            opt.bcc = next() != "0";
        } else if (a == "--id1") {
            opt.id1 = next();
        } else if (a == "--id2") {
            opt.id2 = next();
        } else if (a == "--store") {
            opt.store = next();
        } else if (a == "--fault") {
            Fault f;
            if (!parseFault(next(), f))
                return usage();
            opt.faults.push_back(f);
        } else if (a == "--modem") {
            opt.modem = next();
            modemState = ModemState::Command;
        } else if (a == "--frame-size") {
            opt.frameSize = size_t(std::max(1, std::atoi(next().c_str())));
        } else if (a == "--date-accept") {
            opt.dateAccept = std::atoi(next().c_str());
        } else if (a == "--log") {
            opt.log = next();
        } else if (a == "--adapter") {
            opt.adapter = std::atoi(next().c_str());
        } else if (a == "--terminal") {
            opt.terminal = std::atoi(next().c_str());
        } else if (a == "--adapter-answer") {
            opt.adapterAnswer = next();
        } else if (a == "--flash-busy") {
            opt.flashBusy = std::atol(next().c_str());
        } else {
            return usage();
        }
    }
    if (!opt.log.empty())
        logFile = std::fopen(opt.log.c_str(), "a");

    int slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        std::perror("openpty");
        return 1;
    }
    // Raw line on both sides: no echo, no line editing, no CR/LF translation.
    termios t{};
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    // The slave stays open here too, so the pair lives while the link reopens it.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

    signal(SIGTERM, onSignal);
    signal(SIGINT, onSignal);
    signal(SIGPIPE, SIG_IGN);

    std::printf("PTY %s\n", name);
    std::fflush(stdout);
    logLine("EV", std::string("start ") + (opt.kelv ? "kelv" : "morv") + " " + name);

    Bytes buf;
    auto lastData = std::chrono::steady_clock::now();
    while (!stopRequested) {
        pollfd fds[2] = {{master, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        const int n = poll(fds, 2, 20);
        if (n < 0 && errno != EINTR)
            break;
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char tmp[64];
            const ssize_t r = ::read(STDIN_FILENO, tmp, sizeof tmp);
            if (r <= 0)
                break;  // the test ended
        }
        bool quiet = true;
        if (fds[0].revents & POLLIN) {
            char tmp[4096];
            const ssize_t r = ::read(master, tmp, sizeof tmp);
            if (r > 0) {
                buf.append(tmp, size_t(r));
                lastData = std::chrono::steady_clock::now();
                quiet = false;
            }
        } else if (fds[0].revents & POLLHUP) {
            usleep(10000);
        }
        if (quiet && std::chrono::steady_clock::now() - lastData < std::chrono::milliseconds(30))
            quiet = false;
        // Handle every complete frame in the buffer.
        for (;;) {
            bool took = false;
            if (modemState == ModemState::Command || modemState == ModemState::Online) {
                took = modemTake(buf);
                if (!took && modemState == ModemState::Online && buf.find('+') == std::string::npos)
                    took = opt.kelv ? kelvTake(buf) : classicTake(buf, quiet);
            } else {
                took = adapterTake(buf) || (opt.kelv ? kelvTake(buf) : classicTake(buf, quiet));
            }
            if (!took)
                break;
        }
    }
    logLine("EV", "stop");
    if (logFile)
        std::fclose(logFile);
    close(slave);
    close(master);
    return 0;
}
