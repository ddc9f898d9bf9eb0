// simreg's state shared by its parts: the options, the register's state and
// the functions each part offers the others.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace simreg {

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
    // Several registers on one line, one per ID1 letter (each with ID2 id2): each
    // keeps its own store, the folder of that letter inside the store.
    std::string ids;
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
    double noise = 0;    // probability that a byte on the line is changed
    double drop = 0;     // probability that a byte on the line is lost
    uint64_t seed = 1;
    int answerDelayMs = 0;  // how long the register takes over each of its transmissions
};

extern Options opt;
extern FILE *logFile;
extern int master;  // the register's end of the line; -1 once it hung up
extern volatile sig_atomic_t stopRequested;

// ---- text helpers (simreg.cpp) ----
std::string hex(const Bytes &b);
void logLine(const char *tag, const std::string &text);
std::string upper(std::string s);
std::string lower(std::string s);
std::string hex2(unsigned v);

// ---- store (simreg.cpp) ----
bool readStoreLines(const std::string &name, std::vector<std::string> &lines);
void appendStore(const std::string &name, const std::string &text);
void writeStore(const std::string &name, const std::string &text);

// ---- check characters (simreg.cpp) ----
char classicCheck(const Bytes &frame);
char xorAll(const Bytes &frame);

// ---- the line and its faults (linefaults.cpp) ----
bool parseFault(const std::string &spec, Fault &f);
// Writes bytes to the line as they are (the byte faults still apply).
void writeRaw(const Bytes &bytes);
// Sends one transmission of the register with the fault planned for it.
// `kelvSeqAt` is the index of the sequence number's first digit (-1 when the
// frame has none); the check character, when the frame has one, is its last byte.
void transmit(Bytes frame, int kelvSeqAt = -1, bool hasCheck = true);
// Counts an acknowledge the register read; true when a "lostack" fault spoils
// it on the way (the register then waits as if it never came).
bool acknowledgeSpoiled();
// The bytes read from the line as the register gets them (noise and drops applied).
Bytes lineIn(const char *data, size_t size);

// ---- register state (simreg.cpp) ----
enum class Mode { Idle, Selected, Receiving };
extern Mode mode;
extern std::vector<Bytes> outgoing;  // data frames the register will send when polled
extern size_t outNext;
extern bool outPending;              // a receive was selected: data waits for the poll
extern Bytes lastSent;               // last data frame sent (for a NAK)
extern unsigned kelvSeq;             // sequence number of the frames the register sends
void prepareOutgoing(const std::string &storeName);
void sendNextData();
void resendLast();
void storeReceived(const std::string &block);
bool addressMatches(const std::string &addr, bool *select);

// ---- classic family and network adapter (classic.cpp) ----
bool classicTake(Bytes &buf, bool quiet);
bool adapterTake(Bytes &buf);

// ---- large-register family and modem (kelv.cpp) ----
bool kelvTake(Bytes &buf);
enum class ModemState { Command, Online, Off };
extern ModemState modemState;
bool modemTake(Bytes &buf);

} // namespace simreg
