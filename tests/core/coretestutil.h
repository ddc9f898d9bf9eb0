// Small helpers of the data core tests: a scratch folder and byte files.
#pragma once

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

} // namespace coretest
