// A throw-away program folder for tests: a temporary folder that serves as
// the program folder while the object lives.
#pragma once

#include "common/filelayer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string_view>

namespace testing_support {

class TempProgramFolder {
public:
    TempProgramFolder() { common::SetProgramFolder(dir_.path()); }
    ~TempProgramFolder() { common::SetProgramFolder({}); }
    TempProgramFolder(const TempProgramFolder&) = delete;
    TempProgramFolder& operator=(const TempProgramFolder&) = delete;

    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

    // Writes bytes to name (folders made as needed); returns the full path.
    QString write(const QString& name, std::string_view bytes) const
    {
        const QString full = file(name);
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile f(full);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes.data(), qint64(bytes.size()));
        return full;
    }

    std::string read(const QString& name) const
    {
        std::string data;
        common::ReadFileBytes(file(name), data);
        return data;
    }

private:
    QTemporaryDir dir_;
};

}  // namespace testing_support
