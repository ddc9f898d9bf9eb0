// A bundled sample job copied into the scratch folder with its tables open, as
// an editor opens them; targets that read files beside a job start from it.
#pragma once

#include "fuzzcommon.h"

#include "app/core/jobopen.h"
#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/paratable.h"

#include <string>

namespace fuzz {

// Opens the sample base (e.g. "ORVK203") of the model; the job stays open
// while the same sample and reuse key are asked for again. Returns the copied
// job's path, empty when its tables do not open.
inline std::string openSampleTables(const std::string &base, int model, const std::string &reuse = {})
{
    static std::string opened, edfPath;
    if (!opened.empty() && opened == base + '\n' + reuse)
        return edfPath;
    opened.clear();
    const std::string data = ORVIK_SOURCE_DIR "/data/";
    edfPath = path("JOB.EDF");
    write(edfPath, read(data + "InitData/" + base + ".EDF"));
    orvik::ClearParaFileCache();
    orvik::jobTables().Clear();
    orvik::JobState &st = orvik::jobState();
    st.ModelCode = model;
    st.ParaPath = data + "para/" + base + ".PAM";
    st.EdfList = {{edfPath, {}}};
    st.DeriveJobPaths(edfPath);
    st.ProgramDir = data;
    st.ProgramIni = path("orvik.ini");
    if (orvik::OpenJobTables() != 0)
        return {};
    opened = base + '\n' + reuse;
    return edfPath;
}

} // namespace fuzz
