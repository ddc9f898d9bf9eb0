#include "common/inifile.h"

#include "common/filelayer.h"
#include "common/services.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>


namespace common {

namespace {

enum class LineKind { Blank, Comment, Section, Key, Bad };

// One line of the text: [begin, end) without its line end, [end, next) the end.
struct Line {
    std::size_t begin = 0, end = 0, next = 0;
    LineKind kind = LineKind::Blank;
    std::string_view name;   // section name or key
    std::string_view value;  // key value, blanks and outer quotes dropped
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

void classify(std::string_view text, Line& line)
{
    const std::string_view t = trim(text);
    if (t.empty()) {
        line.kind = LineKind::Blank;
    } else if (t.front() == ';') {
        line.kind = LineKind::Comment;
    } else if (t.front() == '[') {
        const auto close = t.rfind(']');
        if (close == std::string_view::npos) {
            line.kind = LineKind::Bad;
        } else {
            line.kind = LineKind::Section;
            line.name = trim(t.substr(1, close - 1));
        }
    } else if (const auto eq = t.find('='); eq != std::string_view::npos && eq > 0) {
        line.kind = LineKind::Key;
        line.name = trim(t.substr(0, eq));
        std::string_view value = trim(t.substr(eq + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        line.value = value;
    } else {
        line.kind = LineKind::Bad;
    }
}

// Calls fn for each line in order until it returns false.
template <class Fn>
void scanIni(std::string_view bytes, Fn fn)
{
    std::size_t start = 0;
    while (start < bytes.size()) {
        Line line;
        line.begin = start;
        std::size_t i = start;
        while (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n')
            ++i;
        line.end = i;
        if (i < bytes.size())
            i += (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
        line.next = i;
        classify(bytes.substr(line.begin, line.end - line.begin), line);
        if (!fn(line))
            return;
        start = i;
    }
}

std::vector<Line> splitIni(std::string_view bytes)
{
    std::vector<Line> lines;
    scanIni(bytes, [&lines](const Line& line) {
        lines.push_back(line);
        return true;
    });
    return lines;
}

// Calls fn for each line of the first section of that name; false when there is none.
template <class Fn>
bool scanSection(std::string_view bytes, std::string_view section, Fn fn)
{
    bool inside = false, found = false;
    scanIni(bytes, [&](const Line& line) {
        if (line.kind == LineKind::Section) {
            if (inside)
                return false;  // only the first match counts
            inside = found = sameName(line.name, section);
            return true;
        }
        return !inside || fn(line);
    });
    return found;
}

// The first section of that name: [header, end) as line indexes; false when none.
bool findSection(const std::vector<Line>& lines, std::string_view section, std::size_t& header, std::size_t& end)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != LineKind::Section || !sameName(lines[i].name, section))
            continue;
        header = i;
        end = i + 1;
        while (end < lines.size() && lines[end].kind != LineKind::Section)
            ++end;
        return true;
    }
    return false;
}

// The first key line of that name in [from, to); to when none.
std::size_t findKey(const std::vector<Line>& lines, std::size_t from, std::size_t to, std::string_view key)
{
    for (std::size_t i = from; i < to; ++i) {
        if (lines[i].kind == LineKind::Key && sameName(lines[i].name, key))
            return i;
    }
    return to;
}

bool endsWithLineBreak(const std::string& s) { return !s.empty() && (s.back() == '\n' || s.back() == '\r'); }

}  // namespace

// ---- IniDocument -----------------------------------------------------------------------------

IniDocument::IniDocument(std::string bytes) : bytes_(std::move(bytes)) {}

bool IniDocument::load(const QString& path)
{
    loadFailure_.clear();
    if (!ReadFileBytes(path, bytes_)) {
        bytes_.clear();
        loadFailure_ = UnreadableFileReason(path);
        return false;
    }
    return true;
}

unsigned SettingsFileMode(const QString& path, std::string_view bytes)
{
    const QFileInfo info(path);
    // A job's window list and settings file: these mirror the table of a job's
    // side files (app/core/jobfamily.cpp), which the shared library cannot link.
    const QString suffix = info.suffix().toLower();
    const bool programIni = suffix == QLatin1String("ini")
                            && info.completeBaseName().compare(QLatin1String("orvik"), Qt::CaseInsensitive) == 0;
    if (suffix == QLatin1String("ini") && !programIni)
        return kModeShared;
    if (suffix != QLatin1String("pnt") && !programIni)
        return kModePrivate;
    // A job's communication settings are read by everyone who sends the job,
    // and the program's by every user of a shared program folder (they are the
    // settings while no job is open); only the FTP or PC-server password keeps
    // them to their owner, for as long as they hold it (the program's: a
    // password of any section).
    const IniDocument doc{std::string(bytes)};
    bool password = !doc.readString("Ports", "Password").empty();
    if (programIni)
        for (const std::string& section : doc.sectionNames())
            password = password || !doc.readString(section, "Password").empty();
    if (password)
        return kModePrivate | kModeAlways;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & 077) == 0)
        return kModeShared | kModeAlways;
    return kModeShared;
}

bool IniDocument::save(const QString& path, QString* error) const
{
    if (!loadFailure_.isEmpty()) {
        if (error)
            *error = loadFailure_;
        return false;
    }
    return ReplaceFileAtomic(path, bytes_, SettingsFileMode(path, bytes_), error);
}

std::optional<std::string> IniDocument::value(std::string_view section, std::string_view key) const
{
    std::optional<std::string> result;
    scanSection(bytes_, section, [&](const Line& line) {
        if (line.kind != LineKind::Key || !sameName(line.name, key))
            return true;
        result = std::string(line.value);
        return false;
    });
    return result;
}

std::string IniDocument::readString(std::string_view section, std::string_view key, std::string_view def,
                                    int size) const
{
    std::string result = value(section, key).value_or(std::string(def));
    if (size > 0 && result.size() > std::size_t(size - 1))
        result.resize(std::size_t(size - 1));
    return result;
}

bool IniDocument::setValue(std::string_view section, std::string_view key, std::string_view value)
{
    section = trim(section);
    key = trim(key);
    if (section.empty() || key.empty() || hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value)
        || key.find('=') != std::string_view::npos || section.find(']') != std::string_view::npos
        || key.front() == '[' || key.front() == ';')  // such a line would read as a section or a comment
        return false;
    const auto lines = splitIni(bytes_);
    std::size_t header = 0, end = 0;
    if (!findSection(lines, section, header, end)) {
        if (!bytes_.empty() && !endsWithLineBreak(bytes_))
            bytes_ += "\r\n";
        bytes_.append("[").append(section).append("]\r\n").append(key).append("=").append(value).append("\r\n");
        return true;
    }
    const std::size_t at = findKey(lines, header + 1, end, key);
    if (at != end) {
        // Keep the key as spelled in the file and the line's own end.
        const Line& line = lines[at];
        const std::string_view text(bytes_.data() + line.begin, line.end - line.begin);
        const std::size_t keyStart = std::size_t(line.name.data() - bytes_.data());
        std::string replacement(text.substr(0, keyStart - line.begin));
        replacement.append(line.name).append("=").append(value);
        bytes_.replace(line.begin, line.end - line.begin, replacement);
        return true;
    }
    // A new key goes after the last key of its section (or its header).
    std::size_t last = header;
    for (std::size_t i = header + 1; i < end; ++i) {
        if (lines[i].kind == LineKind::Key)
            last = i;
    }
    std::string insert;
    std::size_t pos = lines[last].next;
    if (lines[last].next == lines[last].end) {
        insert = "\r\n";  // the last line of the file had no line end
        pos = lines[last].end;
    }
    insert.append(key).append("=").append(value).append("\r\n");
    bytes_.insert(pos, insert);
    return true;
}

bool IniDocument::removeKey(std::string_view section, std::string_view key)
{
    const auto lines = splitIni(bytes_);
    std::size_t header = 0, end = 0;
    if (!findSection(lines, section, header, end))
        return false;
    const std::size_t at = findKey(lines, header + 1, end, key);
    if (at == end)
        return false;
    bytes_.erase(lines[at].begin, lines[at].next - lines[at].begin);
    return true;
}

bool IniDocument::eraseSection(std::string_view section)
{
    const auto lines = splitIni(bytes_);
    std::size_t header = 0, end = 0;
    if (!findSection(lines, section, header, end))
        return false;
    bytes_.erase(lines[header].begin, lines[end - 1].next - lines[header].begin);
    return true;
}

bool IniDocument::hasSection(std::string_view section) const
{
    return scanSection(bytes_, section, [](const Line&) { return false; });
}

std::vector<std::string> IniDocument::sectionNames() const
{
    std::vector<std::string> names;
    scanIni(bytes_, [&names](const Line& line) {
        if (line.kind == LineKind::Section)
            names.emplace_back(line.name);
        return true;
    });
    return names;
}

IniPairs IniDocument::section(std::string_view section) const
{
    IniPairs pairs;
    scanSection(bytes_, section, [&pairs](const Line& line) {
        if (line.kind == LineKind::Key)
            pairs.emplace_back(std::string(line.name), std::string(line.value));
        return true;
    });
    return pairs;
}

std::vector<std::string> IniDocument::keys(std::string_view section) const
{
    std::vector<std::string> names;
    for (auto& [key, value] : this->section(section))
        names.push_back(std::move(key));
    return names;
}

// ---- Files ---------------------------------------------------------------------------------------

namespace {

// Loads a file for a change: a missing file gives an empty document, an
// existing file that cannot be read fails (it must not be overwritten).
bool loadForChange(const QString& fileName, IniDocument& doc, bool& existed)
{
    existed = QFileInfo::exists(fileName);
    if (!existed)
        return true;
    return doc.load(fileName);
}

// What an edit did to a document: Refused fails, Unchanged leaves the file alone.
enum class Change { Refused, Unchanged, Changed };

// Loads fileName for a change, applies edit(doc, existed) and saves when it
// changed something; false when loading, the edit or saving fails.
template <typename Edit>
bool changeFile(const QString& fileName, Edit edit, QString* error = nullptr)
{
    try {
        IniDocument doc;
        bool existed = false;
        if (!loadForChange(fileName, doc, existed)) {
            if (error)
                *error = QStringLiteral("%1: %2").arg(fileName, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        switch (edit(doc, existed)) {
        case Change::Refused:
            return false;
        case Change::Unchanged:
            return true;
        case Change::Changed:
            break;
        }
        return doc.save(fileName, error);
    } catch (...) {
        return false;
    }
}

}  // namespace

bool IniReadString(std::string_view section, std::string_view key, std::string_view def, int size,
                   const QString& fileName, std::string& value)
{
    IniDocument doc;
    doc.load(fileName);
    value = doc.readString(section, key, def, size);
    return !value.empty();
}

std::string IniRead(std::string_view section, std::string_view key, std::string_view def, const QString& fileName)
{
    std::string value;
    IniReadString(section, key, def, 0, fileName, value);
    return value;
}

int IniReadInt(std::string_view section, std::string_view key, int def, const QString& fileName)
{
    const std::string text = IniRead(section, key, {}, fileName);
    return DecimalValue(trim(text)).value_or(def);
}

bool IniWriteString(std::string_view section, std::string_view key, std::string_view value, const QString& fileName,
                    QString* error)
{
    return changeFile(fileName, [&](IniDocument& doc, bool existed) {
        const std::string before = doc.bytes();
        if (!doc.setValue(section, key, value))
            return Change::Refused;
        return existed && doc.bytes() == before ? Change::Unchanged : Change::Changed;
    }, error);
}

bool IniDeleteKey(std::string_view section, std::string_view key, const QString& fileName)
{
    return changeFile(fileName, [&](IniDocument& doc, bool) {
        return doc.removeKey(section, key) ? Change::Changed : Change::Unchanged;
    });
}

bool IniEraseSection(std::string_view section, const QString& fileName)
{
    return changeFile(fileName, [&](IniDocument& doc, bool) {
        return doc.eraseSection(section) ? Change::Changed : Change::Unchanged;
    });
}

IniPairs IniReadSection(std::string_view section, const QString& fileName)
{
    IniDocument doc;
    doc.load(fileName);
    return doc.section(section);
}

std::vector<std::string> IniReadSectionNames(const QString& fileName)
{
    IniDocument doc;
    doc.load(fileName);
    return doc.sectionNames();
}

// ---- Program settings ----------------------------------------------------------------------------

namespace {

QString userSettingsPath(const QString& programIni)
{
    return UserConfigFolder() + QLatin1Char('/') + QFileInfo(programIni).fileName();
}

bool readableOrAbsent(const QString& path)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), R_OK, AT_EACCESS) == 0 || errno == ENOENT;
}

// The program folder's ini can be written where it lies (a portable folder).
// One another user keeps to himself (it holds his password) is not this
// user's: he keeps his own copy, as where he may not write the folder.
bool writableInPlace(const QString& programIni)
{
    const QFileInfo info(programIni);
    return FolderWritable(info.absolutePath()) && CanReplaceFile(programIni) && readableOrAbsent(programIni);
}

}  // namespace

QString ProgramSettingsFile(const QString& programIni)
{
    if (writableInPlace(programIni))
        return programIni;
    const QString own = userSettingsPath(programIni);
    return QFileInfo::exists(own) ? own : programIni;
}

QString MakeProgramSettingsFile(const QString& programIni, QString* error)
{
    if (writableInPlace(programIni))
        return programIni;
    const QString own = userSettingsPath(programIni);
    if (QFileInfo::exists(own))
        return own;
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return programIni;
    };
    const QString folder = UserConfigFolder();
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("%1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
    // The program folder's values are the defaults the user's copy starts with.
    // Another user's private file gives none: the copy starts empty.
    std::string defaults;
    if (QFileInfo::exists(programIni) && readableOrAbsent(programIni) && !ReadFileBytes(programIni, defaults))
        return fail(QStringLiteral("%1: %2").arg(programIni, QString::fromLocal8Bit(std::strerror(errno))));
    QString why;
    if (!ReplaceFileAtomic(own, defaults, kModePrivate, &why))
        return fail(why);
    return own;
}

}  // namespace common
