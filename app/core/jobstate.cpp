#include "jobstate.h"

#include "jobfamily.h"

#include "common/filelayer.h"
#include "common/codepage.h"
#include "common/inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>

namespace orvik {

namespace {

QString qpath(const std::string &path) { return QFile::decodeName(path.c_str()); }
std::string spath(const QString &path) { return QFile::encodeName(path).toStdString(); }

// A whole decimal number, or def when the text is not one.
int numberOr(const std::string &text, int def)
{
    int value = 0;
    const char *begin = text.data();
    const char *end = begin + text.size();
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end || begin == end)
        return def;
    return value;
}

std::string withSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

bool isDir(const std::string &path) { return !path.empty() && QFileInfo(qpath(path)).isDir(); }

FontSpec readFont(const QString &file, const char *section, const char *defName, int defSize, bool fixedPitch)
{
    FontSpec font;
    common::IniReadString(section, "Name", defName, 31, file, font.name);
    std::string size;
    common::IniReadString(section, "Size", std::to_string(defSize), 5, file, size);
    font.size = numberOr(size, defSize);
    font.fixedPitch = fixedPitch;
    return font;
}

} // namespace

void JobState::keepSetting(bool written, const QString &error, const std::string &file) const
{
    // The open job's own settings file is the job's, not the program's.
    const bool jobs = !file.empty() && file != ProgramIni;
    bool &reported = jobs ? JobSettingsFaultReported : SettingsFaultReported;
    // A job open read-only was said to keep nothing when it opened.
    if (written || reported || (jobs && ReadOnly))
        return;
    reported = true;
    if (ReportSettingsFault)
        ReportSettingsFault((jobs ? QStringLiteral("The job's settings cannot be kept: its communication settings, fonts "
                                                   "and the folders its dialogs start in are not saved.\n%1")
                                  : QStringLiteral("The program settings cannot be kept; they are lost when the program "
                                                   "ends.\n%1"))
                                .arg(error)
                                .toStdString());
}

bool JobState::makesNoJobFile(const std::string &file) const
{
    return ReadOnly && JobOpen && file != ProgramIni;
}

void JobState::writeProgramSetting(const char *section, const std::string &key, const std::string &value) const
{
    QString error;
    keepSetting(common::IniWriteString(section, key, value, qpath(ProgramIni), &error), error);
}

JobState &jobState()
{
    static JobState state;
    return state;
}

void JobState::PFormCreate(const std::string &programDir)
{
    ProgramDir = withSlash(programDir);
    // Where this user may not write the program folder (installed for all
    // users), the settings are the user's own copy of its ini.
    QString settingsError;
    ProgramIni = spath(common::MakeProgramSettingsFile(qpath(ProgramDir + "orvik.ini"), &settingsError));
    SettingsFaultReported = false;
    keepSetting(settingsError.isEmpty(), settingsError);
    QDir::setCurrent(qpath(ProgramDir));
    JobOpen = false;
    FindFormCreated = false;
    ClearJobFields();
    EcrCharTable.clear();
    EcrCharTableSize = 0;
    KanjiTable.clear();
    SendCustomizeSet = false;
    SendEdfGrpList.clear();
    SendEdfCatList.clear();
    PluGFieldUsed = false;
    BtnEditorOpen = false;

    // The code page between register bytes and widget text.
    common::SetCodePage(QString::fromStdString(common::IniRead("Option", "CodePage", "windows-1252", qpath(ProgramIni))));

    common::IniReadString("Default Directory", "Path", "", 256, qpath(ProgramIni), DefaultDir);
    if (!isDir(DefaultDir)) {
        DefaultDir = ProgramDir + "Data/";
        if (common::FolderWritable(qpath(ProgramDir))) {
            // Made on first use, as an installed program's own data folder is,
            // so that the file dialogs propose it; a program folder that takes
            // no folder of that name (a file in its place) keeps the files itself.
            if (!QDir().mkpath(qpath(DefaultDir)))
                DefaultDir = ProgramDir;
        } else {
            // The user's own data folder, made on first use.
            // A home that takes no folder keeps the user's files in the home
            // itself, never in the program folder.
            const QString own = QDir::homePath() + QStringLiteral("/orvik");
            DefaultDir = withSlash(spath(QDir().mkpath(own) ? own : QDir::homePath()));
        }
        writeProgramSetting("Default Directory", "Path", DefaultDir);
    }
}

void JobState::DeriveJobPaths(const std::string &edfPath)
{
    EdfPath = edfPath;
    std::string base = edfPath;
    const auto slash = base.find_last_of('/');
    const auto dot = base.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        base.resize(dot);
    EdfIniPath = base + SideFileExt(JobFileRole::WindowList);
    SedPath = base + SideFileExt(JobFileRole::SendData);
    PntPath = base + SideFileExt(JobFileRole::Settings);
    JobSettingsFaultReported = false;
    EcmPath = base + SideFileExt(JobFileRole::CharacterMap, 0);
    KcmPath = base + SideFileExt(JobFileRole::CharacterMap, 1);
}

void JobState::ClearJobFields()
{
    ModelCode = 0;
    ParaPath.clear();
    EdfPath.clear();
    SgpPath.clear();
    SiteSectionNo = 0;
    NetSectionNo = 0;
    EdfList.clear();
    EdfIniPath.clear();
    SedPath.clear();
    EcmPath.clear();
    KcmPath.clear();
    PntPath = ProgramIni;
    KanjiMode = 0;
    Option1360 = 0;
    Option1361 = 0;
}

void JobState::RestoreFont()
{
    const QString file = qpath(FontSettingsFile());
    Font = readFont(file, "Font", "MS Sans Serif", 8, false);
    FixedFont = readFont(file, "Fixed Font", "Courier New", 10, true);
    PrintFont = readFont(file, "Print Font", "Arial", 9, false);
}

void JobState::SaveFont() const
{
    if (makesNoJobFile(FontSettingsFile()))
        return;
    const QString file = qpath(FontSettingsFile());
    QString error;
    bool written = true;
    for (const auto &[section, font] : {std::pair<const char *, const FontSpec *>{"Font", &Font},
                                        {"Fixed Font", &FixedFont}, {"Print Font", &PrintFont}}) {
        written = written && common::IniWriteString(section, "Name", font->name, file, &error)
                  && common::IniWriteString(section, "Size", std::to_string(font->size), file, &error);
    }
    keepSetting(written, error, FontSettingsFile());
}

std::vector<std::string> JobState::RecentFiles() const
{
    const QString ini = qpath(ProgramIni);
    std::string count;
    common::IniReadString("EdfFiles", "Count", "0", 3, ini, count);
    const int n = std::clamp(numberOr(count, 0), 0, MaxRecentFiles);
    std::vector<std::string> items;
    for (int i = 1; i <= n; ++i)
        items.push_back(common::IniRead("EdfFiles", "Item" + std::to_string(i), "", ini));
    return items;
}

void JobState::SaveEdfName(const std::string &path) const
{
    std::vector<std::string> items = RecentFiles();
    // Exact comparison of the absolute spelling (a relative entry of an
    // earlier version is read against the program folder, where it was
    // opened): names that differ in letter case stay two entries.
    const auto spelling = [this](const std::string &p) {
        const QString q = qpath(p);
        return QDir::cleanPath(QFileInfo(q).isAbsolute() ? q : QDir(qpath(ProgramDir)).absoluteFilePath(q));
    };
    const QString wanted = spelling(path);
    items.erase(std::remove_if(items.begin(), items.end(),
                               [&](const std::string &item) { return spelling(item) == wanted; }),
                items.end());
    items.insert(items.begin(), path);
    if (items.size() > size_t(MaxRecentFiles))
        items.resize(MaxRecentFiles);
    writeProgramSetting("EdfFiles", "Count", std::to_string(items.size()));
    for (size_t i = 0; i < items.size(); ++i)
        writeProgramSetting("EdfFiles", "Item" + std::to_string(i + 1), items[i]);
}

std::string JobState::DialogFolder(const char *section, const char *key) const
{
    const std::string folder = common::IniRead(section, key, "", qpath(PntPath));
    if (!isDir(folder))
        return DefaultDir;
    // An installed program folder is no place for the user's files: a folder
    // stored there (the shipped settings' choice) gives way to the data folder.
    const QString stored = QDir(qpath(folder)).canonicalPath();
    const QString program = QDir(qpath(ProgramDir)).canonicalPath();
    const bool inProgram = !program.isEmpty() && (stored == program || stored.startsWith(program + QLatin1Char('/')));
    return inProgram && !common::FolderWritable(qpath(folder)) ? DefaultDir : folder;
}

std::string JobState::DialogFolder(const char *section, const char *key, const std::string &jobFolder) const
{
    const std::string stored = common::IniRead(section, key, "", qpath(PntPath));
    if ((stored.empty() || !isDir(stored)) && !jobFolder.empty() && isDir(jobFolder))
        return withSlash(jobFolder);
    return DialogFolder(section, key);
}

std::string JobState::JobDialogFolder(const char *section, const char *key) const
{
    const std::string &job = MultiSiteJob && !SgpPath.empty() ? SgpPath : EdfPath;
    if (!JobOpen || job.empty())
        return DialogFolder(section, key);
    return DialogFolder(section, key, spath(QFileInfo(qpath(job)).absolutePath()));
}

void JobState::StoreDialogFolder(const char *section, const char *key, const std::string &chosenFile) const
{
    if (makesNoJobFile(PntPath))
        return;
    const std::string folder = withSlash(spath(QFileInfo(qpath(chosenFile)).absolutePath()));
    QString error;
    keepSetting(common::IniWriteString(section, key, folder, qpath(PntPath), &error), error, PntPath);
}

void JobState::WriteDefaultDir() const
{
    // Start-up reads it from the program ini only, so it is kept there also
    // while a job is open.
    writeProgramSetting("Default Directory", "Path", DefaultDir);
}

bool JobState::WhatsNewSuppressed() const
{
    std::string visible;
    common::IniReadString("NewSetupList", "Visible", "0", 2, qpath(ProgramIni), visible);
    return visible != "0";
}

void JobState::SetWhatsNewSuppressed(bool suppressed) const
{
    writeProgramSetting("NewSetupList", "Visible", suppressed ? "1" : "0");
}

void JobState::ReadPluColumnList()
{
    if (!EdfIniPath.empty() && QFileInfo::exists(qpath(EdfIniPath)))
        PluColumnList = common::IniRead("ColumnSetting", "ColumnList", "", qpath(EdfIniPath));
}

void JobState::WritePluColumnList() const
{
    if (!EdfIniPath.empty() && !makesNoJobFile(EdfIniPath))
        common::IniWriteString("ColumnSetting", "ColumnList", PluColumnList, qpath(EdfIniPath));
}

bool JobState::CopyCommPortSetting(const std::string &sourceIni, const std::string &destPnt)
{
    std::vector<std::string> lines;
    common::ReadTextLines(qpath(sourceIni), lines);
    common::LineWriter out;
    for (const char *header : {"[Ports]", "[TerminalAddress]"}) {
        bool copying = false;
        for (const std::string &line : lines) {
            if (copying && !line.empty() && line[0] == '[')
                break;
            if (!copying && line == header)
                copying = true;
            if (copying)
                out.writeLine(line);
        }
    }
    return common::ReplaceFileAtomic(qpath(destPnt), out.data(), common::SettingsFileMode(qpath(destPnt), out.data()));
}

} // namespace orvik
