// A save reads the job file for the key captions of renamed PLUs and then
// again for the merge. While a SaveReads lives, ReadJobFile keeps what it
// read, and a later read of the same file takes those bytes instead of
// reading it again, as long as the file is still the one read: the same
// file (device and inode), size, modification and change times. A job file
// this program rewrites (NoteEdfWritten) is read afresh.
#pragma once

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
};

// The whole file; null when it is missing (as corefiles::readAll tells).
// Raises EdfIoError when it exists but cannot be read.
std::shared_ptr<const JobFileText> ReadJobFile(const std::string &path);

// What a SaveReads keeps of path is dropped (the file was rewritten).
void ForgetJobFileRead(const std::string &path);

} // namespace orvik
