// Helpers of the file-fault tests: the fault library's switches, folder
// snapshots and the checks every failed rewrite must pass.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "filefault.h"

namespace faults {

inline std::string readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    return std::string(b.constData(), size_t(b.size()));
}

inline void writeBytes(const QString& path, const std::string& bytes)
{
    QFile::remove(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes.data(), qint64(bytes.size()));
}

// Every regular file of a folder (hidden ones included) by name.
using Snapshot = std::map<std::string, std::string>;

inline Snapshot snapshot(const QString& folder)
{
    Snapshot s;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        s[name.toStdString()] = readBytes(folder + QLatin1Char('/') + name);
    return s;
}

inline std::optional<std::string> fileIn(const Snapshot& s, const std::string& name)
{
    const auto it = s.find(name);
    if (it == s.end())
        return std::nullopt;
    return it->second;
}

// A rewrite's temporary: "." NAME "." and six letters or digits.
inline bool isTemporary(const std::string& name)
{
    if (name.size() < 9 || name[0] != '.' || name[name.size() - 7] != '.')
        return false;
    for (size_t i = name.size() - 6; i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

inline void emptyFolder(const QString& folder)
{
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(folder + QLatin1Char('/') + name);
}

inline QString nativeFolder(const QTemporaryDir& dir) { return QDir(dir.path()).canonicalPath(); }

}  // namespace faults
