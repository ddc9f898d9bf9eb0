// A save reads the job file for the key captions of renamed PLUs and then
// again for the merge, and the merge reads back the pending file a window has
// just written. While a SaveReads lives (one File Save), ReadJobFile keeps
// what it read and a later read of the same file takes those bytes, and the
// lines a window wrote to a pending file stand for the file's bytes; each as
// long as the file is still the one read or written: the same file (device
// and inode), size, modification and change times. A job file this program
// rewrites (NoteEdfWritten) is read afresh. When the last SaveReads ends, the
// edits left in a pending file beside a job it read (the job did not take
// them) are held with the records they were laid over (HoldPendingBases).
#pragma once

#include "common/lineblock.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

class SaveReads {
public:
    SaveReads();
    ~SaveReads();
    SaveReads(const SaveReads &) = delete;
    SaveReads &operator=(const SaveReads &) = delete;
};

// A job file's bytes and its lines up to the end mark (SplitLines).
struct JobFileText {
    std::string bytes;
    std::vector<std::string_view> lines;
    // Where the read took lines of the file from lines already held
    // (KnowJobLines), bytes holds only the file's other bytes, and the file
    // is these pieces in order: of bytes [from, to), or the held lines
    // [from, to), each with the CR LF that ended it. Empty: bytes is the file.
    struct Piece {
        bool held = false;
        std::size_t from = 0, to = 0;
    };
    std::vector<Piece> pieces;
    std::shared_ptr<const void> heldOwner;
    const std::vector<std::string_view> *heldLines = nullptr;

    // The file's bytes.
    std::string Whole() const;
};

// The whole file; null when it is missing (as corefiles::readAll tells).
// Raises EdfIoError when it exists but cannot be read.
std::shared_ptr<const JobFileText> ReadJobFile(const std::string &path);

// While a SaveReads lives: lines of the job file path that a window read
// and holds (owner keeps them; a read that takes them keeps owner too, this
// call does not), in the file's order, without their line ends. A read of
// path in the save takes each line of the file that is the next of them (or
// one of the few after it), ended by CR LF, from them instead of copying it
// (the file's bytes as they are, only not copied).
void KnowJobLines(const std::string &path, std::shared_ptr<const void> owner, const std::vector<std::string_view> *lines);

// What a SaveReads keeps of path is dropped (the file was rewritten).
void ForgetJobFileRead(const std::string &path);

// While a SaveReads lives: the text the first ReadJobFile of path gave (the
// job the save's windows laid their edits over), whether or not the file is
// still the one read; null when none was read, or when this program has
// rewritten the file since (ForgetFirstJobFileRead).
std::shared_ptr<const JobFileText> FirstJobFileRead(const std::string &path);
void ForgetFirstJobFileRead(const std::string &path);

// A pending file a window has just written whole: each line of lines with
// CR LF, then tail.
struct WrittenPendingFile {
    std::vector<common::LineBlock> lines;
    std::string tail;
};

// Told after a window appended written to the pending file path, which held
// sizeBefore bytes before (-1: none). While a SaveReads lives, a pending file
// that was empty or not there and now holds exactly those bytes is kept, so
// that the merge takes the lines for the file's bytes.
void KeepWrittenPendingFile(const std::string &path, long long sizeBefore, std::shared_ptr<const WrittenPendingFile> written);

// The lines kept for the pending file path when it is still the file as
// written (the same file, size and times); null otherwise.
std::shared_ptr<const WrittenPendingFile> WrittenPendingLines(const std::string &path);

} // namespace orvik
