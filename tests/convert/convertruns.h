// The converter's jobs run on inline fixtures in a scratch folder: register
// data to EDF, and EDF to send data, with what each left behind.
#pragma once

#include "comm/convert/pieces.h"
#include "comm/convert/presetline.h"
#include "testutil.h"

#include <QDir>

#include <initializer_list>
#include <string>

namespace convtest {

using namespace varrow::convert;

inline std::string crlf(std::initializer_list<std::string> lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += line + "\r\n";
    return out;
}

// A register data line (":" LL AAAA BB data CC) for bytes at a 24-bit address.
inline std::string dataLine(uint32_t address, const std::string& hex)
{
    std::string bytes;
    for (size_t k = 0; k + 1 < hex.size(); k += 2)
        bytes += char(std::stoi(hex.substr(k, 2), nullptr, 16));
    std::string line = ":";
    uint8_t head[4] = {uint8_t(bytes.size()), uint8_t(address >> 8), uint8_t(address), uint8_t(address >> 16)};
    uint8_t sum = 0;
    for (uint8_t b : head) {
        appendHexPair(line, b);
        sum = uint8_t(sum + b);
    }
    for (char c : bytes) {
        appendHexPair(line, uint8_t(c));
        sum = uint8_t(sum + uint8_t(c));
    }
    appendHexPair(line, uint8_t(-sum));
    return line;
}

struct EdfRun {
    int result;
    std::string edf;
};

inline const char* const kOldEdf = "0101:1/OLD\r\n";

// Job 1 on inline fixtures; the EDF path holds an old EDF before the job.
inline EdfRun toEdf(const std::string& para, const std::string& data, int model, const std::string& settings = "")
{
    Scratch s;
    std::string settingsPath = settings.empty() ? std::string() : s.write("job.pnt", settings);
    Converter cv(settingsPath);
    setUp(cv, JobToEdf, model, s.write("model.par", para), s.dir.path().toStdString());
    cv.inPath = s.write("data.txt", data);
    cv.outPath = s.write("job.edf", kOldEdf);
    cv.stJob();
    return {cv.resultCode, fileExists(cv.outPath) ? readBytes(cv.outPath) : std::string("(none)")};
}

struct SendRun {
    int result;
    std::string send;
    std::string list;
    std::string deletions;
    FieldFault fault;
};

// Job 2 on an EDF of exactly these bytes.
inline SendRun toSendBytes(const std::string& para, const std::string& edfBytes, int model, const std::string& settings = "",
                    PieceLimits limits = PieceLimits())
{
    Scratch s;
    std::string settingsPath = settings.empty() ? std::string() : s.write("job.pnt", settings);
    Converter cv(settingsPath);
    cv.pieceLimits = limits;
    setUp(cv, JobToSendData, model, s.write("model.par", para), s.dir.path().toStdString());
    cv.inPath = s.write("job.edf", edfBytes);
    cv.outPath = s.write("send.tmp", "");
    cv.outPath2 = s.write("sub.tmp", "");
    cv.stJob();
    EXPECT_EQ(QDir(s.dir.path()).entryList({"~zelm*"}, QDir::Files).size(), 0);
    return {cv.resultCode, readBytes(cv.outPath), readBytes(cv.outPath2), readBytes(s.path("subd.tmp")), cv.fieldFault};
}

// Job 2 on these record lines with the trailer a saved job ends with.
inline SendRun toSend(const std::string& para, const std::string& edf, int model, const std::string& settings = "",
               PieceLimits limits = PieceLimits())
{
    return toSendBytes(para, edf + "\x1a" "0042", model, settings, limits);
}

} // namespace convtest
