// Whether a process holds a lock of the kind flock takes on a file, as the
// kernel lists its locks.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <sys/stat.h>

namespace testing_support {

inline bool holdsFileLock(qint64 pid, const QString &file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    const QByteArray inode = ':' + QByteArray::number(qulonglong(st.st_ino)) + ' ';
    for (const QByteArray &line : locks.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        // "1: FLOCK ADVISORY READ 4711 08:01:123456 0 EOF"
        if (f.size() >= 6 && f[1] == "FLOCK" && f[4] == QByteArray::number(pid) && (f[5] + ' ').endsWith(inode))
            return true;
    }
    return false;
}

} // namespace testing_support
