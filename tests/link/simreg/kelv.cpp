// simreg's large-register family (sequence-numbered frames with an xor over
// the whole frame) and the Hayes modem it may play in front of a register.
#include "simreg.h"

#include <cstdlib>
#include <string>

namespace simreg {

namespace {

// The check covers the STX too and is computed before it is appended: sequence 1 with ACK goes out
// as 02 30 31 06 03 and then 06. The 1 passed to transmit is the index of the first sequence
// digit, which the "badseq" fault alters.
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

// Two hex digits follow the STX, so "1F" gives 31. A frame too short to hold them gives 0, and so
// do characters that are not hex.
unsigned seqOf(const Bytes &f, size_t stx)
{
    if (stx + 2 >= f.size())
        return 0;
    return unsigned(std::strtoul(f.substr(stx + 1, 2).c_str(), nullptr, 16));
}

void kelvFrame(const Bytes &f)
{
    // A MAC frame carries neither check byte nor sequence number, hence the exemption here, the
    // text taken straight after the STX below and the answer under number 0.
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
            // Once the end frame is out, outPending is false and outNext is 0, so the PC's
            // acknowledge of that end frame draws no answer.
            if (outPending || outNext > 0)
                sendNextData();
            return;
        }
        if (body.size() == 1 && body[0] == NAK) {
            // Repeats the stored bytes with their old sequence number; outNext and kelvSeq do not
            // move.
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
        // This only queues the data. The ACK at the bottom goes out first, and the first block
        // follows on the PC's next ACK or polling enquiry. A missing store file leaves the queue
        // empty, so just the end frame is sent.
        prepareOutgoing("ram.txt");
    } else if (head == "S-B") {
        prepareOutgoing("data.txt");
    } else if (head == "L-R" || head == "I-R") {
        // "I-R" has three characters ahead of the report selection: "001Z01" and a plain "Z01"
        // under "L-R" both lead to report_Z01.txt.
        const std::string sel = head == "I-R" ? body.substr(3) : body;
        prepareOutgoing("report_" + sel.substr(0, 3) + ".txt");
    } else if (head == "F-R" || head == "I-F") {
        prepareOutgoing("report_F00.txt");
    } else if (head == "P-L" || head == "P-I" || head == "D-P" || head == "D-I" || head == "M-L") {
        std::string data = body;
        if ((head == "P-I" || head == "D-I") && data.size() >= 3)
            data = data.substr(3);
        // A record such as "190,1,yymmddhhnnss" sets the clock: it replaces clock.txt, without its
        // line end, and stays out of received.txt.
        if (data.rfind("190", 0) == 0 && data.size() > 4 && data[4] == '1') {
            std::string clock = data;
            while (!clock.empty() && (clock.back() == CR || clock.back() == LF))
                clock.pop_back();
            writeStore("clock.txt", clock);
        } else {
            storeReceived(data);
        }
    }
    // Selections matched by no branch above are acknowledged as well.
    kelvAnswer(seq, ACK);
}

} // namespace

// True means bytes were consumed, even if nothing was answered, and the caller tries again; false
// means the frame is still incomplete and buf is untouched.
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
        // With address "AA" the EOT stands at index 3, so an index of 1 or 2 is too early. An ENQ
        // after the EOT does not count, since the check byte may have that value.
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
        // Unlike a damaged data frame, a damaged enquiry gets no NAK, just silence.
        if (opt.bcc && f.back() != xorAll(f.substr(0, f.size() - 1))) {
            logLine("EV", "bad check character");
            return true;
        }
        bool select = false;
        // Lower case ("aa") selects the register to receive, upper case ("AA") polls it for data.
        // With several registers on the line, a match also switches the store folder used from
        // here on.
        if (!addressMatches(f.substr(1, eot - 1), &select)) {
            logLine("EV", "enquiry for another address");
            return true;
        }
        // sendNextData counts up before it sends, so the first data frame after an enquiry is
        // number 01.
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
        // This test must agree with the one in kelvFrame: waiting for a check byte after a MAC
        // frame would swallow the first byte of the next frame.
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
    // Dropping one byte at a time lets the buffer find the next ENQ, SOH or STX by itself.
    logLine("EV", "noise byte " + hex(buf.substr(0, 1)));
    buf.erase(0, 1);
    return true;
}

// ---- modem ----

ModemState modemState = ModemState::Off;

namespace {

void modemSay(const char *text)
{
    if (opt.modem == "silent")
        return;
    // Bypasses transmit, so modem replies are not counted as transmissions for --fault, though
    // noise and drops still strike them.
    writeRaw(std::string("\r\n") + text + "\r\n");
}

} // namespace

// Handles modem command lines; false when buf holds no complete line.
bool modemTake(Bytes &buf)
{
    // While online, false leaves the bytes for the register's frame handler; anything ahead of the
    // "+++" is discarded with it.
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
    // A buffered LF left here would head the next command line and defeat the prefix tests below.
    while (!buf.empty() && buf[0] == LF)
        buf.erase(0, 1);
    const std::string cmd = upper(line);
    logLine("EV", "modem: " + cmd);
    // Must come before the "AT" test, which would match a dial command too. Modes not named here,
    // such as "noanswer", leave the dial unanswered and the modem in command state.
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

} // namespace simreg
