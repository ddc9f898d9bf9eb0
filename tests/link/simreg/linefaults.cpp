// simreg's line: what the register writes and reads, and the faults it makes
// there on request. Transmission faults replace or spoil one answer; byte
// faults (noise, drops) strike single bytes in either direction, drawn from a
// seeded generator so that a run can be repeated.
#include "simreg.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <string>

namespace simreg {

namespace {

long transmissions = 0;
long acknowledges = 0;  // acknowledges the register has read
bool cutOff = false;  // a cut answer: the register says nothing more

std::mt19937_64 &generator()
{
    static std::mt19937_64 g(opt.seed);
    return g;
}

bool chance(double p)
{
    if (p <= 0)
        return false;
    return std::uniform_real_distribution<double>(0.0, 1.0)(generator()) < p;
}

// A byte other than c.
char otherByte(char c)
{
    const int flip = int(std::uniform_int_distribution<int>(1, 255)(generator()));
    return char(static_cast<unsigned char>(c) ^ flip);
}

// The bytes as the line delivers them: some changed, some lost.
Bytes throughLine(const Bytes &bytes, const char *direction)
{
    if (opt.noise <= 0 && opt.drop <= 0)
        return bytes;
    Bytes out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (chance(opt.drop)) {
            logLine("EV", std::string("drop ") + direction + " " + hex(bytes.substr(i, 1)));
            continue;
        }
        if (chance(opt.noise)) {
            const char c = otherByte(bytes[i]);
            logLine("EV", std::string("noise ") + direction + " " + hex(bytes.substr(i, 1)) + " -> " + hex(Bytes(1, c)));
            out += c;
            continue;
        }
        out += bytes[i];
    }
    return out;
}

// "lostack" strikes the acknowledges the register reads, every other kind its
// own transmissions.
const Fault *faultFor(long n, bool acknowledge = false)
{
    for (const Fault &f : opt.faults)
        if ((f.kind == "lostack") == acknowledge && (f.all || (n >= f.from && n <= f.to)))
            return &f;
    return nullptr;
}

void writeLine(const Bytes &bytes)
{
    if (master < 0)
        return;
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

} // namespace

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
    if (dash == std::string::npos)
        f.to = f.from;
    else if (dash + 1 == n.size())
        f.to = LONG_MAX;  // "N-": from N on
    else
        f.to = std::atol(n.substr(dash + 1).c_str());
    return f.from > 0 && f.to >= f.from;
}

void writeRaw(const Bytes &bytes) { writeLine(throughLine(bytes, "tx")); }

bool acknowledgeSpoiled()
{
    ++acknowledges;
    if (!faultFor(acknowledges, true))
        return false;
    logLine("EV", "fault lostack at acknowledge " + std::to_string(acknowledges));
    return true;
}

Bytes lineIn(const char *data, size_t size) { return throughLine(Bytes(data, size), "rx"); }

void transmit(Bytes frame, int kelvSeqAt, bool hasCheck)
{
    ++transmissions;
    // A slow register: it reads nothing meanwhile.
    if (opt.answerDelayMs > 0)
        usleep(useconds_t(opt.answerDelayMs) * 1000);
    if (cutOff) {
        logLine("EV", "cut off: transmission " + std::to_string(transmissions) + " not sent");
        return;
    }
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
    if (k == "repeat") {
        writeRaw(frame);
        writeRaw(frame);
        return;
    }
    if (k == "cut") {
        writeRaw(frame.substr(0, (frame.size() + 1) / 2));
        cutOff = true;
        return;
    }
    if (k == "hangup") {
        writeRaw(frame.substr(0, (frame.size() + 1) / 2));
        logLine("EV", "hang up");
        ::close(master);
        master = -1;
        return;
    }
    writeRaw(frame);
}

} // namespace simreg
