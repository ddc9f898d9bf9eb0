// Small file helpers of the data core over the common file layer
// (paths are kept as bytes, as the job state keeps them).
#pragma once

#include <QFile>
#include <QString>

#include <string>
#include <string_view>

namespace orvik::corefiles {

inline QString qpath(const std::string &path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
inline std::string bytesPath(const QString &path) { return QFile::encodeName(path).toStdString(); }

bool exists(const std::string &path);
// Size in bytes, -1 when missing.
long long size(const std::string &path);
// Whole file as bytes. False when missing; raises EdfIoError when it exists but
// cannot be read.
bool readAll(const std::string &path, std::string &data);
// Raises EdfIoError (with the reason) when the file exists but cannot be read.
void checkReadable(const std::string &path);
// Replaces the file whole through a temporary file; raises EdfIoError on failure.
void replaceAll(const std::string &path, std::string_view data);
bool remove(const std::string &path);
// False when an existing file may not be replaced (read-only, not writable).
bool replaceable(const std::string &path);

} // namespace orvik::corefiles
