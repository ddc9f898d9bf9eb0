#include "corefiles.h"

#include "edffile.h"

#include "common/filelayer.h"

#include <QFileInfo>

namespace orvik::corefiles {

bool exists(const std::string &path)
{
    return !path.empty() && QFileInfo(qpath(path)).isFile();
}

long long size(const std::string &path)
{
    QFileInfo info(qpath(path));
    return info.isFile() ? info.size() : -1;
}

bool readAll(const std::string &path, std::string &data)
{
    data.clear();
    if (!exists(path))
        return false;
    QFile file(qpath(path));
    if (!file.open(QIODevice::ReadOnly))
        throw EdfIoError("cannot open " + path);
    const qint64 n = file.size();
    data.resize(size_t(n));
    qint64 got = 0;
    while (got < n) {
        const qint64 r = file.read(data.data() + got, n - got);
        if (r <= 0)
            break;
        got += r;
    }
    if (got != n) {
        // The file changed under us or the read failed: keep what was read,
        // then whatever remains.
        data.resize(size_t(got));
        const QByteArray rest = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw EdfIoError("cannot read " + path);
        data.append(rest.constData(), size_t(rest.size()));
    }
    return true;
}

void replaceAll(const std::string &path, std::string_view data)
{
    QString error;
    if (!common::ReplaceFileAtomic(qpath(path), data, common::kModeShared, &error))
        throw EdfIoError("cannot write " + path + ": " + error.toStdString());
}

bool remove(const std::string &path)
{
    return QFile::remove(qpath(path));
}

} // namespace orvik::corefiles
