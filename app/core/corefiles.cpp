/*
 * Gives the data core file access by byte paths, converting each with qpath before handing it to
 * Qt or the common file layer. Failed reads and writes become EdfIoError, while a missing file is
 * an ordinary result.
 */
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
    // Emptied first, so a false return never leaves the bytes of an earlier read.
    data.clear();
    if (!exists(path))
        return false;
    if (!common::ReadFileBytes(qpath(path), data))
        throw EdfIoError("cannot read " + path);
    return true;
}

void checkReadable(const std::string &path)
{
    if (!exists(path))
        return;
    // Opening is the whole test: nothing is read, and the local QFile closes on return.
    QFile file(qpath(path));
    if (!file.open(QIODevice::ReadOnly))
        throw EdfIoError("cannot read " + path + ": " + file.errorString().toStdString());
}

void replaceAll(const std::string &path, std::string_view data)
{
    QString error;
    if (!common::ReplaceFileAtomic(qpath(path), data, common::kModeShared, &error))
        throw EdfIoError("cannot write " + error.toStdString());   // the reason names the file
}

bool replaceable(const std::string &path)
{
    return common::CanReplaceFile(qpath(path));
}

bool remove(const std::string &path)
{
    return common::RemoveWorkFile(qpath(path));
}

} // namespace orvik::corefiles
