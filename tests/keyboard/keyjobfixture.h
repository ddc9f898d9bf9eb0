// A small keyboard model in a scratch folder (parameter file, ".PAD", job),
// opened as the job lifecycle opens one, and a keyboard job read from it.
#pragma once

// Before any Qt header: Qt's keyword macros would take the key tables' names.
#include "editors/keyboard/core/keyboardjob.h"

#include "../core/coretestutil.h"

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/paratable.h"

#include <map>
#include <string>
#include <vector>

namespace keytest {

struct Model {
    int code = 101;
    std::string descriptors;                 // "#..." lines, CR LF each
    std::map<int, std::string> params;       // "%n,text"
    std::string pad;                         // .PAD text
    bool withPad = true;
    std::string programIni;                  // program ini text ("" for none)
};

class KeyJob {
public:
    KeyJob(const Model& m, const std::vector<std::string>& lines)
    {
        std::string pam = m.descriptors;
        for (const auto& [n, t] : m.params)
            pam += "%" + std::to_string(n) + "," + t + "\r\n";
        paraPath = scratch.write("KM.PAM", pam);
        if (m.withPad)
            scratch.write("KM.PAD", m.pad);
        std::string body;
        for (const auto& l : lines)
            body += l + "\r\n";
        char trailer[8];
        std::snprintf(trailer, sizeof trailer, "\x1A%04d", m.code);
        edfPath = scratch.write("JOB.EDF", body + trailer);
        iniPath = m.programIni.empty() ? scratch.path("none.ini") : scratch.write("orvik.ini", m.programIni);

        coretest::openJobTables(scratch, m.code, paraPath, edfPath);
        orvik::jobState().ProgramIni = iniPath;
    }

    // The job of an editor class read as the opening sequence reads it.
    keyboard::KeyboardJob open(const char* className) const
    {
        auto job = keyboard::KeyboardJob::ofClass(className);
        EXPECT_TRUE(job.has_value());
        keyboard::LayoutBoxes boxes;
        EXPECT_TRUE(job->OpenJob(edfPath, boxes));
        return std::move(*job);
    }

    std::string modPath() const { return scratch.path("JOB.mod"); }

    coretest::Scratch scratch;
    std::string paraPath, edfPath, iniPath;
};

}  // namespace keytest
