// Small helpers of the data core tests: a scratch folder and byte files.
#pragma once

#include "app/core/jobstate.h"
#include "app/core/jobtables.h"
#include "app/core/paratable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace coretest {

class Scratch {
public:
    Scratch() { EXPECT_TRUE(dir_.isValid()); }
    std::string path(const std::string &name) const
    {
        return QFile::encodeName(dir_.path()).toStdString() + "/" + name;
    }
    std::string write(const std::string &name, const std::string &bytes) const
    {
        const std::string p = path(name);
        QFile f(QString::fromStdString(p));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.data(), qint64(bytes.size()));
        return p;
    }
    std::string dir() const { return QFile::encodeName(dir_.path()).toStdString(); }

private:
    QTemporaryDir dir_;
};

inline bool exists(const std::string &path) { return QFile::exists(QString::fromStdString(path)); }

inline std::string read(const std::string &path)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll().toStdString();
}

// Lines joined with CR LF, each ended by one, then the trailer of model (none when < 0).
inline std::string edf(std::initializer_list<std::string> lines, int model = 101)
{
    std::string out;
    for (const auto &l : lines)
        out += l + "\r\n";
    if (model >= 0) {
        char t[16];
        std::snprintf(t, sizeof t, "\x1A%4.4d", model);
        out += t;
    }
    return out;
}

// Binds the job state to a job file of model and its parameter file in the
// scratch folder and builds what an open builds but the decimal table (small
// fixture models have no option 1150).
inline void openJobTables(const Scratch &scratch, int model, const std::string &paraPath, const std::string &edfPath)
{
    using namespace orvik;
    ClearParaFileCache();
    jobTables().Clear();
    JobState &st = jobState();
    st.ModelCode = model;
    st.ParaPath = paraPath;
    st.EdfPath = edfPath;
    st.EcmPath.clear();
    st.KcmPath = scratch.path("none.kcm");
    st.ProgramDir = scratch.dir() + "/";
    st.MultiSiteJob = false;
    st.EdfList = {{edfPath, {}}};
    st.KanjiMode = 0;
    EXPECT_EQ(LoadJobParaTable(), 0);
    LoadJobCharMaps();
    MakeJobPluParaList();
    st.PluGFieldUsed = GetParaText(1421) == "1";
    MakeJobDataLists();
}

} // namespace coretest
