// The version block compiled into every binary and read back from a file.
#pragma once

#include <QString>

#include <string>

namespace common {

// The values of this build's version block ("ProductName", "ProductVersion",
// "FileVersion", "LegalCopyright", "CompanyName", "FileDescription").
std::string OwnVersionString(const std::string& name);

// The string name of the version block in fileName; empty when the file has no
// block or no such string. Throws FileError when the file exists but cannot be
// read.
std::string GetVersionString(const QString& fileName, const std::string& name);

}  // namespace common

namespace common::detail {
// The address of this binary's version block (keeps it linked in).
const char* VersionBlock();
}  // namespace common::detail
