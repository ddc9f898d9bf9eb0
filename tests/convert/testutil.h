// Helpers of the converter tests: fixture files, temporary folders, jobs.
#pragma once

#include "comm/convert/converter.h"
#include "comm/convert/convutil.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace convtest {

inline std::string fixture(const std::string& name)
{
    return std::string(ORVIK_TEST_DATA) + "/" + name;
}

inline std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// A scratch folder with a parameter file written from text.
struct Scratch {
    QTemporaryDir dir;
    std::string path(const std::string& name) const { return dir.path().toStdString() + "/" + name; }
    std::string write(const std::string& name, const std::string& bytes) const
    {
        writeBytes(path(name), bytes);
        return path(name);
    }
};

// A converter for one job whose parameter file is paraFile (any model).
inline void setUp(varrow::convert::Converter& cv, int jobType, int model, const std::string& paraFile,
                  const std::string& workDir)
{
    cv.jobType = jobType;
    cv.modelCode = model;
    cv.findParaFile = [paraFile](int) { return paraFile; };
    cv.workDir = workDir;
}

} // namespace convtest
