#include "common/version.h"

#include "common/filelayer.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

#ifndef ORVIK_VERSION
#define ORVIK_VERSION "1.0.0"
#endif

namespace common {

namespace {

// The block: a marker, then name/value pairs, each ended by a zero byte, and
// one more zero byte at the end.
#define ORVIK_VERSION_MARKER "\x7F" "OrvikVersionBlock" "\x7F"
__attribute__((used)) const char kVersionBlock[] =
    ORVIK_VERSION_MARKER "\0"
    "CompanyName\0The Orvik developers\0"
    "ProductName\0Orvik\0"
    "ProductVersion\0" ORVIK_VERSION "\0"
    "FileVersion\0" ORVIK_VERSION ".0\0"
    "FileDescription\0Orvik register programming system\0"
    "LegalCopyright\0Copyright (C) 2026 the Orvik developers\0"
    "\0";

// The marker as the search builds it at run time, so that the search key
// itself never stands in the binary as a second copy of the marker.
std::string markerText()
{
    const char shifted[] = "\x80PswjlWfstjpoCmpdl\x80";
    std::string marker;
    for (const char* p = shifted; *p; ++p)
        marker.push_back(char(static_cast<unsigned char>(*p) - 1));
    return marker;
}

// The value of name in a block starting right after the marker.
std::string valueIn(std::string_view block, std::string_view name)
{
    if (block.empty() || block.front() != '\0')
        return {};
    block.remove_prefix(1);
    while (!block.empty() && block.front() != '\0') {
        const auto end1 = block.find('\0');
        if (end1 == std::string_view::npos)
            return {};
        const std::string_view key = block.substr(0, end1);
        block.remove_prefix(end1 + 1);
        const auto end2 = block.find('\0');
        if (end2 == std::string_view::npos)
            return {};
        const std::string_view value = block.substr(0, end2);
        block.remove_prefix(end2 + 1);
        if (key == name)
            return std::string(value);
    }
    return {};
}

}  // namespace

namespace detail {
const char* VersionBlock() { return kVersionBlock; }
}  // namespace detail

std::string OwnVersionString(const std::string& name)
{
    const std::string_view block(kVersionBlock, sizeof kVersionBlock);
    return valueIn(block.substr(markerText().size()), name);
}

std::string GetVersionString(const QString& fileName, const std::string& name)
{
    QFile file(fileName);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(fileName + QStringLiteral(": ") + file.errorString());
    const qint64 size = file.size();
    if (size <= 0)
        return {};
    const uchar* data = file.map(0, size);
    QByteArray copy;
    if (!data) {
        copy = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw FileError(fileName + QStringLiteral(": ") + file.errorString());
        data = reinterpret_cast<const uchar*>(copy.constData());
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data), std::size_t(size));
    const std::string marker = markerText();
    const std::boyer_moore_horspool_searcher searcher(marker.begin(), marker.end());
    const auto hit = std::search(bytes.begin(), bytes.end(), searcher);
    if (hit == bytes.end())
        return {};
    const std::size_t at = std::size_t(hit - bytes.begin()) + marker.size();
    return valueIn(bytes.substr(at, std::min<std::size_t>(bytes.size() - at, 4096)), name);
}

}  // namespace common
