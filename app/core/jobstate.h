// The shared state of the main window that editors and the job lifecycle read:
// the open job's paths, model, descriptor table, lists, flags, character maps and
// fonts, plus the program settings the main window keeps (program ini, recent
// files, default directory, fonts, dialog folders, job .ini sections).
//
// No widget lives here: the main window owns one JobState (jobState()) and
// shows it; everything below can be driven from a plain test.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvik {

// One EDF of the open job (the library has its own record of the same name).
struct TEcrData {
    int32_t SiteId = 0;     // kept whole: IDs above 255 address their own registers
    int32_t NetworkId = 0;
    int32_t EcrNo = 0;   // 0 for a single EDF and a multi-site job's network EDF
    int32_t EcrId = 0;   // multi-site: the register's "ID", by which site job lines address it
    std::string Name;    // single EDF: its path; multi-site: the display name
};

struct EdfListEntry {
    std::string path;
    TEcrData data;
};

// A font as the settings files keep it (name in the program's code page, size in points).
struct FontSpec {
    std::string name;
    int size = 8;
    bool fixedPitch = false;
    bool operator==(const FontSpec &) const = default;
};

// Long operations report progress here; the main window binds it to its status-bar
// progress bar, tests may bind their own or leave it empty.
struct ProgressSink {
    std::function<void(int min, int max)> setRange;
    std::function<void(int position)> setPosition;
    void range(int min, int max) const { if (setRange) setRange(min, max); }
    void position(int pos) const { if (setPosition) setPosition(pos); }
};

class JobState {
public:
    // ---- program folder (set once at start) ----
    std::string ProgramDir;    // folder of the running executable, with a trailing '/' (local 8-bit file name)
    std::string ProgramIni;    // ProgramDir + "orvik.ini", or the user's own copy where this user may not write that

    // ---- the open job ----
    bool JobOpen = false;
    bool MultiSiteJob = false;
    bool ReadOnly = false;      // opened while another orvik holds the job: nothing is saved or sent
    int ModelCode = 0;          // 200..399: the large-register series; 0 with no job
    std::string EdfPath;        // first EDF of the job; kept after close
    std::string PntPath;        // current settings file: the job's .pnt, else ProgramIni
    std::string SgpPath;        // site file of a multi-site job
    int SiteSectionNo = 0;      // its network's section "PoSNetwork<site>-<net>" by position
    int NetSectionNo = 0;
    std::string EdfIniPath;     // the job's .ini
    std::string EcmPath;
    std::string KcmPath;
    std::string ParaPath;       // model's parameter file
    std::string SedPath;
    std::vector<EdfListEntry> EdfList;      // network EDF first
    std::vector<std::string> PerEcrContents; // record codes kept per register (multi-site)

    // ---- character maps ----
    int KanjiMode = 0;          // parameter 1001: 1 kanji table, 99 pass-through, else single byte
    std::string EcrCharTable;   // 225 bytes when loaded, empty otherwise
    int EcrCharTableSize = 0;
    char DoubleWidthChar = '_';
    std::string KanjiTable;     // KanjiCount * 2 bytes when loaded
    int KanjiCount = 0;
    int KanjiLeadMin = 0, KanjiLeadMax = 0, KanjiTrailMin = 0, KanjiTrailMax = 0;
    int Option1360 = 0, Option1361 = 0;

    // ---- flags and values shared with editors ----
    bool PluGFieldUsed = false;
    bool BtnEditorOpen = false;
    bool EditorCreating = false;
    bool KeepButtonSize = false;
    // The job closes for data that replace it, the user told: its windows' edits go
    // without the question whether to save them (they cannot be in the result).
    bool DropEditsAtClose = false;
    bool FindFormCreated = false;
    int BtnImageNo = 0, BtnImageNo2 = 0;
    std::string ClerkSecretCode;
    std::string PluListResult, PluListResult2;
    std::string PluColumnList;
    std::string PluCopyPattern, PluFieldPattern;
    std::string PrintTitle;
    std::vector<std::string> SendEdfGrpList, SendEdfCatList, SendSkipCodes;
    bool SendCustomizeSet = false;

    // ---- fonts ----
    FontSpec Font{"MS Sans Serif", 8, false};
    FontSpec FixedFont{"Courier New", 10, true};
    FontSpec PrintFont{"Arial", 9, false};

    // ---- main window ----
    std::string BaseCaption;
    std::string DefaultDir;     // with a trailing '/'

    ProgressSink Progress;

    // Told, once, when a program setting cannot be kept (the text says which
    // file and why); the main window shows it.
    std::function<void(const std::string &text)> ReportSettingsFault;
    mutable bool SettingsFaultReported = false;
    mutable bool JobSettingsFaultReported = false;   // of the open job's .pnt, once a job

    // Sets the program folder and the program ini (the user's own settings
    // file where this user may not write the program folder's), clears the job
    // paths, points PntPath at the program ini and reads the default directory
    // (writing the fallback back when needed: the program folder's "Data/",
    // or "orvik" in the user's home when the program folder is not the user's,
    // either made when missing).
    void PFormCreate(const std::string &programDir);

    // Derives EdfIniPath, SedPath, PntPath, EcmPath, KcmPath from an EDF path.
    void DeriveJobPaths(const std::string &edfPath);
    // Clears the job fields as a failed open does (PntPath back to the program ini).
    void ClearJobFields();

    // ---- fonts (settings file chosen by JobOpen: the job's .pnt, else the program ini) ----
    void RestoreFont();
    void SaveFont() const;
    std::string FontSettingsFile() const { return JobOpen ? PntPath : ProgramIni; }

    // ---- recent files (program ini "EdfFiles") ----
    static constexpr int MaxRecentFiles = 9;
    void SaveEdfName(const std::string &path) const;
    std::vector<std::string> RecentFiles() const;   // newest first, at most 9

    // ---- dialog folders ("OpenDialog"/"SaveDialog" in the current settings file) ----
    // The initial folder for a dialog: the stored folder when it exists, else DefaultDir.
    std::string DialogFolder(const char *section, const char *key) const;
    // As DialogFolder, but while nothing is stored for the dialog (or the
    // stored folder is gone) it starts in jobFolder, where the user's job
    // lies; an empty jobFolder gives DialogFolder's choice.
    std::string DialogFolder(const char *section, const char *key, const std::string &jobFolder) const;
    // As the above with the open job's folder (a site job's: its site file's);
    // DialogFolder's choice while no job is open.
    std::string JobDialogFolder(const char *section, const char *key) const;
    // Stores the folder of a chosen file in the file PntPath names now.
    void StoreDialogFolder(const char *section, const char *key, const std::string &chosenFile) const;

    // ---- default directory ----
    void WriteDefaultDir() const;   // "Default Directory"/"Path" into the program ini

    // ---- what's-new switch ("NewSetupList"/"Visible" of the program ini) ----
    bool WhatsNewSuppressed() const;
    void SetWhatsNewSuppressed(bool suppressed) const;

    // ---- job .ini ----
    void ReadPluColumnList();          // "ColumnSetting"/"ColumnList", when the .ini exists
    void WritePluColumnList() const;
    // Copies the "[Ports]" and "[TerminalAddress]" blocks of sourceIni into destPnt
    // (0600). Returns false when destPnt could not be written.
    static bool CopyCommPortSetting(const std::string &sourceIni, const std::string &destPnt);

private:
    // Reports a failed write of a setting of file (once for the program's,
    // once a job for the job's own .pnt).
    void keepSetting(bool written, const QString &error, const std::string &file = {}) const;
    // A job open read-only gets nothing written beside it, its settings
    // neither: the files beside it are another user's or another orvik's.
    bool makesNoJobFile(const std::string &file) const;
    void writeProgramSetting(const char *section, const std::string &key, const std::string &value) const;
};

// The one instance the main window owns and editors read.
JobState &jobState();

} // namespace orvik
