#include "jobstate.h"

namespace orvik {

JobState &jobState()
{
    static JobState state;
    return state;
}

void JobState::PFormCreate(const std::string &programDir)
{
    ProgramDir = programDir;
    if (!ProgramDir.empty() && ProgramDir.back() != '/')
        ProgramDir += '/';
    ProgramIni = ProgramDir + "orvik.ini";
    ClearJobFields();
    JobOpen = false;
}

void JobState::DeriveJobPaths(const std::string &edfPath)
{
    EdfPath = edfPath;
    std::string base = edfPath;
    const auto slash = base.find_last_of('/');
    const auto dot = base.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        base.resize(dot);
    EdfIniPath = base + ".ini";
    SedPath = base + ".sed";
    PntPath = base + ".pnt";
    EcmPath = base + ".ecm";
    KcmPath = base + ".kcm";
}

void JobState::ClearJobFields()
{
    ModelCode = 0;
    ParaPath.clear();
    EdfPath.clear();
    SgpPath.clear();
    EdfList.clear();
    EdfIniPath.clear();
    SedPath.clear();
    EcmPath.clear();
    KcmPath.clear();
    PntPath = ProgramIni;
    KanjiMode = 0;
}

void JobState::RestoreFont() {}
void JobState::SaveFont() const {}
void JobState::SaveEdfName(const std::string &) const {}
std::vector<std::string> JobState::RecentFiles() const { return {}; }
std::string JobState::DialogFolder(const char *, const char *) const { return DefaultDir; }
void JobState::StoreDialogFolder(const char *, const char *, const std::string &) const {}
void JobState::WriteDefaultDir() const {}
bool JobState::WhatsNewSuppressed() const { return false; }
void JobState::SetWhatsNewSuppressed(bool) const {}
void JobState::ReadPluColumnList() {}
void JobState::WritePluColumnList() const {}
void JobState::WriteMdiChildren(const std::vector<MdiChild> &) const {}
std::vector<JobState::MdiChild> JobState::ReadMdiChildren() const { return {}; }
bool JobState::CopyCommPortSetting(const std::string &, const std::string &) { return false; }

} // namespace orvik
