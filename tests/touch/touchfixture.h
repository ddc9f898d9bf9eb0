// A small touch-screen model written into a scratch folder: parameter file,
// ".PAD" sections and a job, opened as the job lifecycle opens one.
#pragma once

#include "../core/coretestutil.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/paratable.h"
#include "editors/touch/core/touchstate.h"

#include <map>
#include <string>
#include <vector>

namespace touchtest {

// Descriptors every fixture model has (code, bytes, count, layout).
inline std::string descriptors()
{
    return "#214,1,0,14,50,P1_14:\r\n"
           "#308,1,0,4,10,C1_4:\r\n"
           "#416,1,0,20,10,N16_16:\r\n"
           "#5101,1,0,8,228,O1_2:B1_2:C1_4:N16_16:\r\n"
           "#5102,1,0,8,228,O1_2:B1_2:C1_4:N16_16:\r\n"
           "#5103,1,0,8,228,O1_2:B1_2:C1_4:N16_16:\r\n"
           "#5104,1,0,8,228,O1_2:B1_2:C1_4:N16_16:\r\n"
           "#5105,1,0,8,616,T1_4:S1_4:G1_4:\r\n"
           "#5106,1,0,4,30,O1_2:B1_2:\r\n"
           "#5107,1,0,8,9999,O1_2:B1_2:C1_4:N16_16:\r\n"
           "#5110,1,0,8,228,H1_4:V1_4:I1_2:W1_2:D1_4:\r\n"
           "#5111,1,0,8,228,H1_4:V1_4:I1_2:W1_2:D1_4:\r\n"
           "#5112,1,0,8,228,H1_4:V1_4:I1_2:W1_2:D1_4:\r\n"
           "#5113,1,0,8,228,H1_4:V1_4:I1_2:W1_2:D1_4:\r\n"
           "#5114,1,0,8,9999,H1_4:V1_4:I1_2:W1_2:D1_4:\r\n"
           "#5121,1,0,8,20,M8_4:\r\n"
           "#5122,1,0,24,40,O1_2:B1_2:N16_16:\r\n"
           "#5131,1,0,8,228,O1_2:B1_2:C1_4:N16_16:\r\n"
           "#5141,1,0,8,228,H1_4:V1_4:I1_2:W1_2:D1_4:\r\n"
           "#7004,1,0,56,40,N16_16:F2_2:U4_14:\r\n"
           "#8010,1,0,20,20,N16_16:F1_2:\r\n"
           "#9010,1,0,96,5000,R14_14:N16_16:L1_4:G1_4:K1_2:g1_4:\r\n"
           "#9011,1,0,32,200,R14_14:V1_2:W1_2:X16_16:\r\n";
}

struct Model {
    // Each entry becomes one % line of the parameter file. A test adds or replaces a number in the
    // map before it builds the job, as is done with 1214.
    std::map<int, std::string> params{{1200, "4096,20"}, {1201, "1024"}, {1202, "1280,4"}, {1204, "1536,20"},
                                      {1205, "1792,20"}, {1206, "10"}, {1207, "16"}, {1213, "5"}, {1220, "3"}};
    std::string extraDescriptors;
    // Each section runs from its # number to #000. Job lines give these codes low byte first:
    // C2C01 is 0x012C, the 300 named TOTAL here.
    std::string pad = "#101\r\n4096,PLU key\r\n300,TOTAL\r\n301,CASH\r\n0,(none)\r\n#000\r\n"
                      "#102\r\nPLU \r\n#000\r\n#108\r\n1,Macro one\r\n2,Macro two\r\n#000\r\n";
    bool withPad = true;
};

// Opens a job of the model in a scratch folder the way the job lifecycle does.
class TouchJob {
public:
    // The files are written first and opened last, since opening goes by their paths. Job lines
    // are passed without CRLF, which is added here.
    TouchJob(const Model &m, const std::vector<std::string> &lines, int modelCode = 203)
    {
        std::string pam = descriptors() + m.extraDescriptors;
        for (const auto &[n, t] : m.params)
            pam += "%" + std::to_string(n) + "," + t + "\r\n";
        paraPath = scratch.write("TM.PAM", pam);
        if (m.withPad)
            scratch.write("TM.PAD", m.pad);
        std::string body;
        for (const auto &l : lines)
            body += l + "\r\n";
        // One 0x1A byte, four digits and the closing null take 6 of the 8 bytes; model 203 gives
        // 0x1A followed by 0203.
        char trailer[8];
        std::snprintf(trailer, sizeof trailer, "\x1A%04d", modelCode);
        edfPath = scratch.write("JOB.EDF", body + trailer);
        open(modelCode);
    }
    void open(int modelCode)
    {
        coretest::openJobTables(scratch, modelCode, paraPath, edfPath);
    }
    std::string edf() const { return coretest::read(edfPath); }

    coretest::Scratch scratch;
    std::string paraPath, edfPath;
};

// Resizing also cuts: a longer text loses what lies past n. With n at 15 a caller can append a
// sixteenth byte of its own, as the CASH line of the reader test does with 0xFF.
inline std::string pad16(const std::string &s, char pad = '\x60', size_t n = 16)
{
    std::string out = s;
    out.resize(n, pad);
    return out;
}

} // namespace touchtest
