// A job is one family of files: its job file (the EDF) and the side files
// beside it that carry its name with another extension. This is the one
// table of those side files and of what becomes of each when a command
// copies the job under a new name (Save As), puts other data in its place
// (File New, the receives, Convert RAM Data To EDF, Update EDF) or opens it;
// and the writer that stages a new family beside the old one and puts it in
// place by renames, so that a failure at any step leaves the old family as
// it was.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

// What a side file holds.
enum class JobFileRole {
    Settings,         // communication settings; fonts and dialog folders while open
    WindowList,       // editor state: open windows, their placement, PLU columns
    CharacterMap,     // the register's character map, the kanji map
    KeyLayout,        // key sheet, key tops, symbol print boxes
    TouchLayout,      // a touch screen's layout
    Pending,          // edits written by the windows, not yet merged
    SendData,         // send data built from merged edits, not yet sent
    BitmapList,       // graphic-button bitmaps waiting to be sent
    PreviousVersion,  // the job file before its last merge
    LayoutBackup,     // a layout file before its last save
    LayoutAside,      // a two-layout touch screen's file while it is saved
    UpdateOriginal,   // the job file before Update EDF wrote over it
    Lock,             // the lock of the orvik that has the job open
};

struct JobSideFile {
    const char* ext;  // with its dot; found ignoring letter case
    JobFileRole role;
};

// Every side file a job may have, in the order a new family puts them in place.
const std::vector<JobSideFile>& JobSideFiles();

// The commands that write a job over another.
enum class JobChange {
    SaveAs,   // the job copied to a new name, a new job of the user's
    NewData,  // other data in the job's place: File New, a receive, a conversion
    Update,   // Update EDF's output
};

// Save As takes the file along: the copy's files of that role are the source's.
bool CarriedBySaveAs(JobFileRole role);
// The old job's file of that role goes when the change writes over the job.
bool GoesWhenReplaced(JobFileRole role, JobChange change);

// The side file of that role beside the job file (the table's first
// extension of the role).
std::string SideFilePath(const std::string& edfPath, JobFileRole role);

// The extension (with its dot) of the side file of that role; where the role
// has several files, their variant-th in table order (the character maps:
// the register's, the kanji map; the key layout: flat, stroke; the touch
// layout: by screen as the table lists them). "" past the last.
const char* SideFileExt(JobFileRole role, size_t variant = 0);
// The extension of the backup of the layout file with extension layoutExt
// (found ignoring case); "" for a file that is no layout file.
const char* LayoutBackupExt(std::string_view layoutExt);

// A side file found beside a job file.
struct JobFamilyFile {
    std::string path;
    JobSideFile kind;
};
// The job's side files that exist (their extensions matched ignoring case),
// in table order.
std::vector<JobFamilyFile> ExistingSideFiles(const std::string& edfPath);
// The names of the job file and of every side file it may have ("NAME.EXT",
// no folder): the files whose rewrites leave temporaries beside the job.
std::vector<std::string> FamilyFileNames(const std::string& edfPath);

// The mode of a new file of the user's (less the umask); a file that may hold
// a password stays the user's own.
unsigned NewJobFileMode(JobFileRole role);
unsigned NewJobFileMode();  // the job file

// A new family of the job at edfPath, staged in temporary files beside it
// and put in place by commit(): the old family's files that the change takes
// away go aside first, the staged side files take their names, the job file
// last; a failure undoes every step taken, and only then are the files set
// aside removed. Staged files that are not put in place are removed.
class JobFamilyWriter {
public:
    explicit JobFamilyWriter(std::string edfPath);
    ~JobFamilyWriter();
    JobFamilyWriter(const JobFamilyWriter&) = delete;
    JobFamilyWriter& operator=(const JobFamilyWriter&) = delete;

    // Stages the new family's file with that extension (empty: the job file
    // itself; a side file keeps the spelling given): the bytes, flushed, in a
    // temporary file beside the job with mode (not less the umask). False,
    // error() naming the file and why, when it cannot be written whole.
    // progress (when given) is told the bytes on the disk as they get there
    // (a job of 40 MB with its send file takes seconds on a slow disk).
    bool stage(std::string_view ext, std::string_view bytes, unsigned mode,
               const std::function<void(std::size_t onDisk)>& progress = {});
    // The old family's side files that the change takes away, those staged
    // anew aside, go with the commit.
    void dropOld(JobChange change);
    // Puts the family in place. False, with nothing changed and error() set,
    // when a file of the old family cannot be replaced or removed (a folder,
    // read-only, a folder that does not let this user rename it) or a rename
    // fails.
    bool commit();
    // "PATH: reason" of the last failure.
    const std::string& error() const { return error_; }

private:
    struct Staged {
        std::string path;  // where it goes
        std::string temp;  // where it waits
        int fd = -1;       // held (and locked) until it is placed or removed
    };
    bool fail(const std::string& path, int err);
    void discard(Staged& s);

    std::string edf_;
    std::vector<Staged> staged_;   // the job file, when staged, is the last
    std::vector<std::string> drops_;
    std::string error_;
};

}  // namespace orvik
