// The send file of a merge: the pending lines appended to it, or, where no
// send file waits, the pending file made the send file as it is.
#include "mergesend.h"

#include "corefiles.h"
#include "edffile.h"
#include "jobfamily.h"

#include "common/filelayer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace orvik {

void AppendSendLines(const std::string &sedFile, const std::vector<std::string_view> &lines)
{
    static constexpr std::string_view kCrLf = "\r\n";
    std::vector<std::string_view> pieces;
    // The pieces are views, not copies, so the buffers behind the lines must live until the append
    // returns.
    pieces.reserve(lines.size() * 2);
    for (std::string_view line : lines) {
        pieces.push_back(line);
        pieces.push_back(kCrLf);
    }
    // As sure on the disk as a file replaced whole.
    QString error;
    if (!common::AppendFilePieces(corefiles::qpath(sedFile), pieces,
                                  common::kModeShared | common::kRebuilt | common::kDurable, &error))
        throw EdfIoError("cannot write " + error.toStdString());   // the reason names the file
}

bool PendingIsSendFile(const WrittenPendingFile *written, std::string_view modBytes,
                       const std::vector<std::string_view> &pending)
{
    if (written) {
        // With kept lines only the counts are compared; no text is looked at again.
        size_t count = 0;
        for (const common::LineBlock &list : written->lines)
            count += list.size();
        return modBytes.empty() && pending.size() == count;
    }
    size_t at = 0;
    for (std::string_view line : pending) {
        // Pointers are compared, not text: each view must start in modBytes exactly where the
        // previous line's CR LF ended, so a skipped record shows up as a gap. For "A\r\nB\r\n", at
        // goes 0, 3, 6, and 6 is the size.
        if (line.data() != modBytes.data() + at || modBytes.substr(at + line.size(), 2) != "\r\n")
            return false;
        at += line.size() + 2;
    }
    return at == modBytes.size();
}

void StartWriting(const std::string &path)
{
#if defined(SYNC_FILE_RANGE_WRITE)
    // A failure is ignored because this only gives the disk a head start; durability comes from
    // the later sync.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    ::close(fd);
#else
    (void)path;
#endif
}

bool PendingBecomesSendFile(const std::string &modFile, const std::string &sedFile,
                            const std::vector<std::string_view> &pending)
{
    size_t bytes = 0;
    for (std::string_view line : pending)
        bytes += line.size() + 2;
    const int fd = ::open(modFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    // Size, owner and all permission bits are read from the open descriptor, the same one that is
    // synced below.
    const bool whole = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && size_t(st.st_size) == bytes
                       && st.st_uid == ::geteuid() && (st.st_mode & 07777) == NewJobFileMode(JobFileRole::SendData);
    // Syncing comes before the rename, so the send file's name never stands for bytes not yet on
    // the disk.
    const bool synced = whole && ::fdatasync(fd) == 0;
    ::close(fd);
    // RENAME_NOREPLACE lets the kernel refuse when a send file has appeared meanwhile, with no gap
    // between check and rename.
    return synced && ::renameat2(AT_FDCWD, modFile.c_str(), AT_FDCWD, sedFile.c_str(), RENAME_NOREPLACE) == 0;
}

} // namespace orvik
