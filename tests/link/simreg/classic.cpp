// simreg's classic family: enquiries, selections, data frames, the flash
// update after "F-C", and the network adapter in front of the registers.
#include "simreg.h"

#include <cstdlib>
#include <string>

namespace simreg {

namespace {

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
    // Poll: the register sends its data from the first frame. A poll in the middle
    // of the data is the PC starting its receive again (it missed a frame or the
    // register missed its acknowledge) and keeps nothing of the frames so far.
    if (outPending) {
        if (outNext > 0)
            logLine("EV", "poll again: data from the first frame");
        outNext = 0;
        sendNextData();
    }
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

} // namespace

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
        if ((outPending || outNext > 0) && !acknowledgeSpoiled())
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

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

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

} // namespace simreg
