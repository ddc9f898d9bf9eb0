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
//   --ids LETTERS           several registers on the line, one per ID1 letter (each with
//                           the ID2 of --id2); what each is sent or sends is kept in the
//                           store's folder of its letter (DIR/A/received.txt ...)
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
//                           repeat   send the answer twice
//                           cut      send the first half of the answer, then nothing more
//                           hangup   send the first half of the answer, then close the
//                                    register's end of the line (the device goes away)
//                           lostack  (morv) the N-th acknowledge of a data frame the
//                                    register reads is spoiled on the way: it waits
//                                    for an acknowledge that does not come
//                           N- (no M) means from the N-th transmission on
//   --noise P               every byte in either direction is changed with probability P
//   --drop P                every byte in either direction is lost with probability P
//   --seed S                seed of the byte faults (default 1)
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
//   --answer-delay MS       take MS over each transmission (a slow register; it reads
//                           nothing meanwhile)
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

#include "simreg.h"

#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace simreg {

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

// The folder of the register last addressed, when several share the line.
static std::string registerFolder;

static std::string storePath(const std::string &name)
{
    return opt.store + "/" + (registerFolder.empty() ? std::string() : registerFolder + "/") + name;
}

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

// ---- register state ----

Mode mode = Mode::Idle;
std::vector<Bytes> outgoing;
size_t outNext = 0;
bool outPending = false;
Bytes lastSent;
unsigned kelvSeq = 0;

// Text lines in frames of at most frameSize bytes.
static std::vector<std::string> cutBlocks(const std::vector<std::string> &lines, const char *eol)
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

bool addressMatches(const std::string &addr, bool *select)
{
    for (char id1 : opt.ids) {
        const std::string want = std::string(2, id1) + opt.id2;
        if (addr == lower(want) || addr == upper(want)) {
            *select = addr == lower(want);
            registerFolder = upper(std::string(1, id1));
            return true;
        }
    }
    if (!opt.ids.empty())
        return false;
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

static int usage()
{
    std::fprintf(stderr, "usage: simreg [--family morv|kelv] [--bcc 0|1] [--id1 C] [--id2 T] [--ids LETTERS] [--store DIR]\n"
                         "              [--fault KIND[@N[-M]|@N-|@*]]... [--modem MODE] [--frame-size N] [--log FILE]\n"
                         "              [--noise P] [--drop P] [--seed S] [--answer-delay MS]\n");
    return 2;
}

static void onSignal(int) { stopRequested = 1; }

} // namespace simreg

using namespace simreg;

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
        } else if (a == "--ids") {
            opt.ids = next();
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
        } else if (a == "--noise") {
            opt.noise = std::atof(next().c_str());
        } else if (a == "--drop") {
            opt.drop = std::atof(next().c_str());
        } else if (a == "--seed") {
            opt.seed = std::strtoull(next().c_str(), nullptr, 10);
        } else if (a == "--answer-delay") {
            opt.answerDelayMs = std::max(0, std::atoi(next().c_str()));
        } else if (a == "--flash-busy") {
            opt.flashBusy = std::atol(next().c_str());
        } else {
            return usage();
        }
    }
    if (!opt.log.empty())
        logFile = std::fopen(opt.log.c_str(), "a");
    if (!opt.store.empty())
        for (char id1 : opt.ids)
            ::mkdir((opt.store + "/" + upper(std::string(1, id1))).c_str(), 0755);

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
    std::string why = "signal";
    while (!stopRequested) {
        pollfd fds[2] = {{master, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        const int n = poll(fds, 2, 20);
        if (n < 0 && errno != EINTR) {
            why = std::string("poll: ") + std::strerror(errno);
            break;
        }
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char tmp[64];
            const ssize_t r = ::read(STDIN_FILENO, tmp, sizeof tmp);
            if (r <= 0) {
                why = r == 0 ? "input closed" : std::string("input: ") + std::strerror(errno);
                break;  // the test ended
            }
        }
        bool quiet = true;
        if (fds[0].revents & POLLIN) {
            char tmp[4096];
            const ssize_t r = ::read(master, tmp, sizeof tmp);
            if (r > 0) {
                buf += lineIn(tmp, size_t(r));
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
    logLine("EV", "stop " + why);
    if (logFile)
        std::fclose(logFile);
    close(slave);
    if (master >= 0)
        close(master);
    return 0;
}

