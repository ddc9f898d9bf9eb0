// Ini files with private-profile rules: sections and keys ignore letter case,
// the first match wins, blanks around "=" and matching outer quotes are dropped,
// a missing file or key gives the default. A write keeps every other byte as
// it was, adds a missing section at the end and a missing key at the end of its
// section. Values are bytes in the file's code page.
#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace common {

using IniPairs = std::vector<std::pair<std::string, std::string>>;

// An ini text in memory. Reads and edits keep the bytes of untouched lines.
// The modes a settings file of path is written in (for ReplaceFileAtomic), bytes
// its new content: a job's .ini and a job's .pnt take the modes of the umask,
// as the job's other files do, but a .pnt holding the FTP or PC-server password
// is its owner's alone while it holds it (and no longer once it does not); the
// program's settings (orvik.ini) follow the .pnt's rule, a password of any
// section keeping them private; other settings files are private.
unsigned SettingsFileMode(const QString& path, std::string_view bytes);

class IniDocument {
public:
    IniDocument() = default;
    explicit IniDocument(std::string bytes);

    // Loads a file; false when it is missing or unreadable (the document is then empty).
    bool load(const QString& path);
    // Writes the document whole (atomic replace), in the modes SettingsFileMode gives.
    // A document whose file was there but could not be read is not written:
    // its other values would be lost (error gets loadFailure()).
    bool save(const QString& path, QString* error = nullptr) const;
    // Why the last load found a file it could not read ("file: reason");
    // empty after a load that read it or found none, and for a document made
    // from bytes.
    const QString& loadFailure() const { return loadFailure_; }

    const std::string& bytes() const { return bytes_; }

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    // The value (or def when missing), cut to size - 1 bytes when size > 0.
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view def = {}, int size = 0) const;
    // Sets a value; false when section, key or value hold a line break or the
    // section or key is empty.
    bool setValue(std::string_view section, std::string_view key, std::string_view value);
    bool removeKey(std::string_view section, std::string_view key);
    bool eraseSection(std::string_view section);  // false when there was none

    bool hasSection(std::string_view section) const;
    std::vector<std::string> sectionNames() const;
    IniPairs section(std::string_view section) const;  // key/value of the first match, in order
    std::vector<std::string> keys(std::string_view section) const;

private:
    std::string bytes_;
    QString loadFailure_;
};

// Reads Section/Key of FileName into value, or def when missing; the value is
// cut to size - 1 bytes when size > 0. True when the result is not empty.
bool IniReadString(std::string_view section, std::string_view key, std::string_view def,
                   int size, const QString& fileName, std::string& value);
// Convenience: the value (or def).
std::string IniRead(std::string_view section, std::string_view key, std::string_view def,
                    const QString& fileName);
int IniReadInt(std::string_view section, std::string_view key, int def, const QString& fileName);

// Writes a value; a new file is created as IniDocument::save makes it.
// False (error, when given, gets the reason) when the write failed; never throws.
bool IniWriteString(std::string_view section, std::string_view key, std::string_view value,
                    const QString& fileName, QString* error = nullptr);
bool IniDeleteKey(std::string_view section, std::string_view key, const QString& fileName);
bool IniEraseSection(std::string_view section, const QString& fileName);
IniPairs IniReadSection(std::string_view section, const QString& fileName);
std::vector<std::string> IniReadSectionNames(const QString& fileName);

// ---- Program settings ------------------------------------------------------
// In a program folder this user may write (a portable folder) the program's
// settings are its ini there, as always. Where the program is installed for
// all users and this user may not write that file, the user's own file of the
// same name in UserConfigFolder() holds them: it starts as a copy of the
// program folder's ini, whose values are the defaults, and is read before it.

// The settings file to read and write for programIni: programIni itself, or
// the user's own file once it exists.
QString ProgramSettingsFile(const QString& programIni);
// The same, making the user's own file first where it is needed. When that
// fails, programIni is returned and error (when given) says why.
QString MakeProgramSettingsFile(const QString& programIni, QString* error = nullptr);

}  // namespace common
