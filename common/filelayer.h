// File layer: byte-exact line reading and writing, whole-file replace,
// case-insensitive names, the program folder and the small file services.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// Raised by readers whose callers want an exception for an unreadable file.
class FileError : public std::runtime_error {
public:
    explicit FileError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
};

// ---- Reading -------------------------------------------------------------

enum class LineEnd { StopAtEof, StopAtCtrlZ };  // StopAtCtrlZ ends the text at byte 0x1A

// Splits bytes into lines; each of CR LF, LF and CR ends a line. A last line
// without an end is kept; an empty text gives no line.
std::vector<std::string> SplitLines(std::string_view data, LineEnd stop = LineEnd::StopAtEof);
// The same lines as views into data (valid while data lives).
std::vector<std::string_view> SplitLineViews(std::string_view data, LineEnd stop = LineEnd::StopAtEof);

// Why a file that exists cannot be read ("PATH: reason"); empty when it can
// be read or does not exist.
QString UnreadableFileReason(const QString& path);

// Reads a whole file as bytes. False when it is missing or unreadable.
bool ReadFileBytes(const QString& path, std::string& data);
// The processors this process may run on (at least one).
int ProcessorsAllowed();
// Reads the rest of an open file into data, a buffer of expected + 1 bytes to
// begin with (a file that grows meanwhile is read to its end). False on a read
// error (data then holds what was read). The file stays open.
bool ReadOpenFile(int fd, std::size_t expected, std::string& data);

// The first CR or LF of data at or after from; data.size() when there is none.
std::size_t FindLineEnd(std::string_view data, std::size_t from = 0);

// Reads what fd gives next into buffer (room bytes) after its first kept
// bytes, the buffer made twice as large first when less than a few
// kilobytes are left (a line longer than it). The bytes read: 0 at the end
// of the file, -1 on an error.
long ReadMoreInto(int fd, std::unique_ptr<char[]>& buffer, std::size_t& room, std::size_t kept);

// Reads a text file into lines. False when the file is missing or unreadable
// (lines is then empty).
bool ReadTextLines(const QString& path, std::vector<std::string>& lines,
                   LineEnd stop = LineEnd::StopAtEof);

// A streaming line reader for large files (the same line rules as SplitLines).
class LineReader {
public:
    explicit LineReader(const QString& path, LineEnd stop = LineEnd::StopAtEof);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    bool isOpen() const;
    bool readLine(std::string& line);  // false at the end of the text
    bool failed() const;               // a read error happened

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// ---- Writing -------------------------------------------------------------

// Collects lines, each ended with CR LF.
class LineWriter {
public:
    void writeLine(std::string_view line);
    void write(std::string_view bytes);  // raw bytes, no line end
    const std::string& data() const { return buffer_; }
    std::string& data() { return buffer_; }

private:
    std::string buffer_;
};

// Replaces a file whole: the data goes to a temporary file in the same folder
// (mode of the original, or newFileMode when there is none), is flushed and then
// renamed over the original in one step. A file whose owner has no write
// permission is read-only and is refused, as is a file this process may
// neither write nor replace in its folder (a file of another user in a folder
// this user may write is replaced, with its mode). On any failure the original is left as it was and false is returned
// (error, when given, gets the reason). The temporary file has no name until
// the rename where the file system allows it, so a writer that dies leaves
// nothing; stale named ones of the same file are removed first.
// A new file gets newFileMode less the process's umask: kModeShared gives
// job and side files the modes the user's umask asks for (a folder a group
// shares under umask 002 gets group-writable files); kModePrivate keeps a
// file that may hold a password to its owner.
constexpr unsigned kModePrivate = 0600;
constexpr unsigned kModeShared = 0666;
// Or'ed into newFileMode: the mode (less the umask) is given to an existing
// file as well, instead of the mode it had.
constexpr unsigned kModeAlways = 1u << 20;
// Or'ed into newFileMode: a file every write rebuilds whole and replaces (a
// job's send file, its previous version). Its own read-only mode does not
// refuse the replacement, only its folder does; the new file gets the old
// mode with write permission for its owner.
constexpr unsigned kRebuilt = 1u << 21;
// Or'ed into newFileMode of an append: the bytes are on the disk when it
// returns true (a large append is handed to the disk while it goes on).
constexpr unsigned kDurable = 1u << 22;
unsigned CurrentUmask();
bool ReplaceFileAtomic(const QString& path, std::string_view data,
                       unsigned newFileMode = kModeShared, QString* error = nullptr);

// False (error gets the reason) when ReplaceFileAtomic would refuse the
// existing file at path: a folder, read-only, or in a folder that does not
// let this process rename it (one it may not write, or one with the sticky
// bit where the file is another user's).
bool CanReplaceFile(const QString& path, QString* error = nullptr);
// As CanReplaceFile for a file written with kRebuilt: only the folder decides.
bool CanRebuildFile(const QString& path, QString* error = nullptr);

// Makes path a second name of the file existing names (a hard link), replacing
// path in one step; the bytes are not copied. False, with nothing changed,
// where that cannot be done (no such regular file, a file with other names
// already, a file system without links, a read-only path); the caller then
// writes a copy. how kRebuilt: path is such a file (its own mode does not refuse).
bool LinkFileAtomic(const QString& existing, const QString& path, unsigned how = 0);

// Removes the temporary files that rewrites of the named files (in folder)
// left behind when their writer died: "." NAME "." and six letters or digits.
// A temporary that a live writer still holds stays. Returns the number removed.
int RemoveStaleTempFiles(const QString& folder, const QStringList& fileNames);
int RemoveStaleTempFiles(const QString& path);

// Appends bytes to a file, creating it (newFileMode) when missing. A write
// that fails part-way cuts the file back to its old length; error, when
// given, gets the reason. A file of another user that this one may not write
// is replaced whole by one with its old bytes and the new ones where its
// folder allows that; with kRebuilt in newFileMode, one marked read-only too.
bool AppendFileBytes(const QString& path, std::string_view data, unsigned newFileMode = kModeShared,
                     QString* error = nullptr);

// Appends the pieces, in order, as AppendFileBytes appends one buffer (the
// bytes are written from where they lie, without joining them first).
bool AppendFilePieces(const QString& path, const std::vector<std::string_view>& pieces,
                      unsigned newFileMode = kModeShared, QString* error = nullptr);

// Writes bytes into a new file named after path, "NAME (tag).EXT" (then
// "NAME (tag 2).EXT" and on), made in the first of path's own folder and the
// folders given that takes it whole; never over a file that is there. Returns
// the file made; empty when no folder took it, error (when given) then says
// why, a line for each folder tried.
QString KeepAsNewFile(const QString& path, std::string_view data, const QString& tag,
                      const QStringList& otherFolders = {}, QString* error = nullptr);

// ---- Names ---------------------------------------------------------------

// Finds a file named in a Windows-made file: "\" is read as "/", every part is
// matched ignoring letter case below base (when the name is relative). Returns
// the existing path, or the name joined to base as given when nothing matches.
QString ResolvePathNoCase(const QString& base, const QString& name);
// True when ResolvePathNoCase found an existing file or folder.
bool FindPathNoCase(const QString& base, const QString& name, QString& found);

// ---- The program folder --------------------------------------------------

// The folder of the running program (the executable's folder; tests may set
// another one). No trailing slash.
QString ProgramFolder();
void SetProgramFolder(const QString& folder);  // empty restores the default
QString ProgramFilePath(const QString& name);  // ProgramFolder() + "/" + name
// The folder of the binary this code is linked into: the program's folder in
// a program, the library's folder inside a shared library.
QString ModuleFolder();

// True when this process may make files in folder.
bool FolderWritable(const QString& folder);

// ---- The user's folders ----------------------------------------------------

// The user's own settings folder: $XDG_CONFIG_HOME/orvik, else
// ~/.config/orvik (not created here).
QString UserConfigFolder();
// The user's own folder for temporary files and the instance lock:
// $XDG_RUNTIME_DIR/orvik, else "orvik-" UID in the system temporary folder;
// made (0700) when missing. Where that name is taken by a folder this user
// does not own alone, refused (when given) gets why, naming it, and a private
// folder "orvik-" UID "-" and six random characters stands in: one an earlier
// start of this user made, else a new one (removed at the process's end when
// empty). Empty when none can be made.
QString UserRuntimeFolder(QString* refused = nullptr);

// ---- Services -------------------------------------------------------------

// Creates "~zelm" N ".tmp" (N the first free number from 1) exclusively in
// folder and returns its path. Without a folder it is made in the program
// folder, or, where this user may not write that, in UserRuntimeFolder().
// Empty on failure, error (when given) then says where and why. N whose
// companion "~zelm" N "d.tmp" exists is skipped.
QString MakeTempFile(const QString& folder = {}, QString* error = nullptr);
// Removes a file a caller is done with. A temporary file ("~zelm" N ".tmp") is
// removed only while it is still this program's: made by MakeTempFile and not
// removed since. Once removed, its name is free, and a file of that name a
// moment later may be another program's work file (an orvik or a register run
// of the same folder): removing it again would take that program's data away,
// or let it send whatever comes to stand under the name. Any other file is
// removed as named. True when a file was removed.
bool RemoveWorkFile(const QString& path);
// Deletes leftover "~zelm*.tmp" files of folder (default: the program folder),
// and the "~zelm*.~sg" backups a site run keeps of its temporary site file.
int DeleteTempFiles(const QString& folder = {});
// Takes the shared lock of folder's "orvik-instance.lock" (default: the program
// folder) and holds it until the process ends, so that an orvik starting on that
// folder leaves its temporary files alone: it clears them only while no other
// program holds that lock. A program that makes temporary files there without
// being an orvik of that folder calls it before making the first one. False
// when the lock cannot be had (a folder this user may not write, a lock held
// alone for longer than an orvik's clean-up takes).
bool ShareTempFolder(const QString& folder = {});

int CountFileLines(const QString& path);          // 0 when missing
bool FileHasData(const QString& path);            // exists and size > 0
// Appends every line of source to target, each ended with CR LF (target is
// created when missing). False when source is missing or unreadable, or the
// write fails (target then keeps its old bytes; error, when given, gets the
// reason, naming the file).
bool AppendTextFile(const QString& target, const QString& source, QString* error = nullptr);
// Copies source over dest when source exists; a copy onto itself does nothing.
// False only when source exists and the copy failed (error, when given, gets
// the reason).
bool CopyFileIfExists(const QString& source, const QString& dest, QString* error = nullptr);

// A write past the process's file-size limit fails with EFBIG, as a write
// to a full disk fails with ENOSPC, instead of ending the program midway:
// every program of the project calls this first thing in main().
void IgnoreFileSizeLimitSignal();

}  // namespace common
