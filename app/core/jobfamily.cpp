#include "jobfamily.h"

#include "corefiles.h"
#include "merge.h"

#include "common/filelayer.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvik {

namespace {

using R = JobFileRole;

// The one table of a job's side files. Save As carries the settings, the
// character maps and the layout files (they hold the user's work, which the
// job file cannot); pending edits, send data and the bitmap list stay with
// the job they were made for; backups are never copied. The layout backups
// are listed in the order of the layout files they keep.
const std::vector<JobSideFile> kSideFiles = {
    {".pnt", R::Settings},
    {".ini", R::WindowList},
    {".ecm", R::CharacterMap},
    {".kcm", R::CharacterMap},
    {".klf", R::KeyLayout},        // flat keyboard
    {".kls", R::KeyLayout},        // stroke keyboard
    {".tlr", R::TouchLayout},      // REG mode
    {".tlx", R::TouchLayout},      // X, Z1, Z2 mode
    {".tls", R::TouchLayout},      // sign-on screen
    {".tr2", R::TouchLayout},      // REG mode second page
    {".tll", R::TouchLayout},      // second look-up screen
    {".mod", R::Pending},
    {".sed", R::SendData},
    {".seb", R::BitmapList},
    {".~ed", R::PreviousVersion},
    {".~kf", R::LayoutBackup},
    {".~ks", R::LayoutBackup},
    {".~tr", R::LayoutBackup},
    {".~tx", R::LayoutBackup},
    {".~ts", R::LayoutBackup},
    {".~t2", R::LayoutBackup},
    {".~tl", R::LayoutBackup},
    {".bak", R::LayoutAside},      // a two-layout touch screen's other layout while it is saved
    {".~oe", R::UpdateOriginal},
    {".lck", R::Lock},
};

bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
           && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                  return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
              });
}

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The job file's name without its extension: what every side file begins with.
std::string stemOf(const std::string& edfPath)
{
    const std::string name = nameOf(edfPath);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string errnoText(int err) { return std::strerror(err); }

// "." NAME "." and six letters or digits beside path: the name the file
// layer's clean-up of dead rewrites recognises.
std::string tempNameFor(const std::string& path)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix(6, 'x');
    for (char& c : suffix)
        c = kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
    const std::string folder = folderOf(path);
    return (folder == "/" ? std::string() : folder) + "/." + nameOf(path) + "." + suffix;
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(size_t(n));
    }
    return true;
}

bool present(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

const std::vector<JobSideFile>& JobSideFiles() { return kSideFiles; }

bool CarriedBySaveAs(JobFileRole role)
{
    return role == R::Settings || role == R::CharacterMap || role == R::KeyLayout || role == R::TouchLayout;
}

bool GoesWhenReplaced(JobFileRole role, JobChange change)
{
    switch (role) {
    case R::Pending:
    case R::SendData:
    case R::BitmapList:
    case R::PreviousVersion:
        return true;  // made for the data that are replaced
    case R::KeyLayout:
    case R::TouchLayout:
    case R::LayoutBackup:
    case R::LayoutAside:
        // They describe the replaced data; Update EDF keeps the job's keys
        // for the data it converts.
        return change != JobChange::Update;
    case R::Settings:
    case R::CharacterMap:
        // Those of the register's place stay; a copy takes the source's.
        return change == JobChange::SaveAs;
    case R::WindowList:
    case R::UpdateOriginal:
    case R::Lock:
        return false;
    }
    return false;
}

std::string SideFilePath(const std::string& edfPath, JobFileRole role)
{
    for (const JobSideFile& f : kSideFiles)
        if (f.role == role)
            return ChangeFileExt(edfPath, f.ext);
    return {};
}

const char* SideFileExt(JobFileRole role, size_t variant)
{
    for (const JobSideFile& f : kSideFiles)
        if (f.role == role && variant-- == 0)
            return f.ext;
    return "";
}

const char* LayoutBackupExt(std::string_view layoutExt)
{
    size_t layout = 0;
    for (const JobSideFile& f : kSideFiles) {
        if (f.role != R::KeyLayout && f.role != R::TouchLayout)
            continue;
        if (sameIgnoringCase(f.ext, layoutExt))
            return SideFileExt(R::LayoutBackup, layout);
        ++layout;
    }
    return "";
}

std::vector<JobFamilyFile> ExistingSideFiles(const std::string& edfPath)
{
    std::vector<std::pair<size_t, JobFamilyFile>> found;
    const std::string folder = folderOf(edfPath);
    const std::string stem = stemOf(edfPath);
    const std::string own = nameOf(edfPath);
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string_view name(entry->d_name);
            if (name.size() <= stem.size() || name.substr(0, stem.size()) != stem || name == own)
                continue;
            const std::string_view rest = name.substr(stem.size());
            for (size_t i = 0; i < kSideFiles.size(); ++i) {
                if (sameIgnoringCase(rest, kSideFiles[i].ext)) {
                    found.push_back({i, {folder + "/" + std::string(name), kSideFiles[i]}});
                    break;
                }
            }
        }
        ::closedir(dir);
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<JobFamilyFile> out;
    for (auto& f : found)
        out.push_back(std::move(f.second));
    return out;
}

std::vector<std::string> FamilyFileNames(const std::string& edfPath)
{
    std::vector<std::string> names{nameOf(edfPath)};
    const std::string stem = stemOf(edfPath);
    for (const JobSideFile& f : kSideFiles)
        names.push_back(stem + f.ext);
    for (const JobFamilyFile& f : ExistingSideFiles(edfPath))
        if (std::find(names.begin(), names.end(), nameOf(f.path)) == names.end())
            names.push_back(nameOf(f.path));
    return names;
}

unsigned NewJobFileMode(JobFileRole role)
{
    // The settings file may hold the modem's password.
    const unsigned mode = role == R::Settings ? common::kModePrivate : common::kModeShared;
    return mode & ~common::CurrentUmask() & 07777;
}

unsigned NewJobFileMode() { return common::kModeShared & ~common::CurrentUmask() & 07777; }

// ---------------------------------------------------------------------------

JobFamilyWriter::JobFamilyWriter(std::string edfPath) : edf_(std::move(edfPath)) {}

JobFamilyWriter::~JobFamilyWriter()
{
    for (Staged& s : staged_)
        discard(s);
}

void JobFamilyWriter::discard(Staged& s)
{
    if (!s.temp.empty())
        ::unlink(s.temp.c_str());
    if (s.fd >= 0)
        ::close(s.fd);
    s.temp.clear();
    s.fd = -1;
}

bool JobFamilyWriter::fail(const std::string& path, int err)
{
    error_ = path + ": " + errnoText(err);
    return false;
}

namespace {

// The bytes written and on the disk, a few megabytes at a time, each piece
// sent to the disk while the next is written and waited for before the
// next but one: the progress tells what the disk holds, and the final flush
// has little left to do.
bool writeToDisk(int fd, std::string_view bytes, const std::function<void(std::size_t)>& progress)
{
    if (!progress)
        return writeAll(fd, bytes);
    constexpr std::size_t kPiece = std::size_t(4) << 20;
    for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
        const std::size_t n = std::min(kPiece, bytes.size() - at);
        if (!writeAll(fd, bytes.substr(at, n)))
            return false;
        ::sync_file_range(fd, off_t(at), off_t(n), SYNC_FILE_RANGE_WRITE);
        if (at >= kPiece)
            ::sync_file_range(fd, off_t(at - kPiece), off_t(kPiece),
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        progress(at);
    }
    return true;
}

} // namespace

bool JobFamilyWriter::stage(std::string_view ext, std::string_view bytes, unsigned mode,
                            const std::function<void(std::size_t)>& progress)
{
    Staged s;
    s.path = ext.empty() ? edf_ : ChangeFileExt(edf_, ext);
    for (int attempt = 0; attempt < 100 && s.fd < 0; ++attempt) {
        s.temp = tempNameFor(s.path);
        s.fd = ::open(s.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (s.fd < 0 && errno != EEXIST)
            return fail(s.path, errno);
    }
    if (s.fd < 0)
        return fail(s.path, EEXIST);
    // The lock tells the clean-up of dead rewrites that the file is in use.
    ::flock(s.fd, LOCK_EX);
    errno = 0;
    if (::fchmod(s.fd, mode & 07777) != 0 || !writeToDisk(s.fd, bytes, progress) || ::fsync(s.fd) != 0) {
        const int err = errno ? errno : EIO;
        discard(s);
        return fail(s.path, err);
    }
    for (Staged& old : staged_) {
        if (old.path == s.path) {
            discard(old);
            old = std::move(s);
            return true;
        }
    }
    // The job file stays last: it is put in place after every side file.
    if (ext.empty() || staged_.empty() || staged_.back().path != edf_)
        staged_.push_back(std::move(s));
    else
        staged_.insert(staged_.end() - 1, std::move(s));
    return true;
}

void JobFamilyWriter::dropOld(JobChange change)
{
    for (const JobFamilyFile& f : ExistingSideFiles(edf_)) {
        const bool restaged = std::any_of(staged_.begin(), staged_.end(),
                                          [&f](const Staged& s) { return s.path == f.path; });
        if (!restaged && GoesWhenReplaced(f.kind.role, change)
            && std::find(drops_.begin(), drops_.end(), f.path) == drops_.end())
            drops_.push_back(f.path);
    }
}

bool JobFamilyWriter::commit()
{
    error_.clear();
    // First what would refuse: a file of the old family that cannot be
    // replaced or removed leaves everything as it is.
    std::vector<std::string> aside = drops_;
    for (const Staged& s : staged_) {
        if (!present(s.path))
            continue;
        if (s.path != edf_)
            aside.push_back(s.path);
    }
    // A file that goes with the old data (a send file, pending edits, a
    // previous version, all rebuilt by every save) goes by a rename: only its
    // folder can refuse that, not its own read-only mode. A file the new
    // family takes the place of keeps its mode's say.
    for (const std::string& path : aside) {
        const bool dropped = std::find(drops_.begin(), drops_.end(), path) != drops_.end();
        QString why;
        if (!(dropped ? common::CanRebuildFile(corefiles::qpath(path), &why)
                      : common::CanReplaceFile(corefiles::qpath(path), &why))) {
            error_ = why.toStdString();
            return false;
        }
    }
    if (QString why; present(edf_) && !common::CanReplaceFile(corefiles::qpath(edf_), &why)) {
        error_ = why.toStdString();
        return false;
    }

    std::vector<std::pair<std::string, std::string>> moved;  // (name, aside name)
    std::vector<const Staged*> placed;
    auto undo = [&] {
        for (auto it = placed.rbegin(); it != placed.rend(); ++it)
            ::unlink((*it)->path.c_str());
        for (Staged& s : staged_)
            if (std::find(placed.begin(), placed.end(), &s) != placed.end())
                s.temp.clear();
        for (auto it = moved.rbegin(); it != moved.rend(); ++it)
            ::rename(it->second.c_str(), it->first.c_str());
    };
    for (const std::string& path : aside) {
        std::string to;
        int err = EEXIST;
        for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
            to = tempNameFor(path);
            // Never over a file that is there: a link is made, then the old name goes.
            err = ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
            if (err == EINVAL || err == ENOSYS) {
                err = present(to) ? EEXIST : (::rename(path.c_str(), to.c_str()) == 0 ? 0 : errno);
            }
        }
        if (err != 0) {
            undo();
            return fail(path, err);
        }
        moved.emplace_back(path, to);
    }
    for (Staged& s : staged_) {
        if (::rename(s.temp.c_str(), s.path.c_str()) != 0) {
            const int err = errno;
            undo();
            return fail(s.path, err);
        }
        placed.push_back(&s);
    }
    for (Staged& s : staged_) {
        ::close(s.fd);
        s.fd = -1;
        s.temp.clear();
    }
    for (const auto& [name, to] : moved)
        ::unlink(to.c_str());
    staged_.clear();
    drops_.clear();
    return true;
}

}  // namespace orvik
