// The send file of a merge: the pending lines appended to it, or, where no
// send file waits, the pending file made the send file as it is.
#pragma once

#include "app/core/savereads.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvik {

// Appends each line with CR LF to the send file, on the disk when this
// returns; raises EdfIoError when that cannot be done whole (a write that
// stops part-way is taken back by the append itself).
void AppendSendLines(const std::string &sedFile, const std::vector<std::string_view> &lines);

// Whether the pending file's bytes are the pending lines and nothing else, in
// order, each with CR LF: a window's lines as it wrote them (written, their
// file checked when they were kept: every one a pending record and no bytes
// after them, modBytes empty), or the file's own bytes (modBytes), split,
// every line a pending record ended by CR LF (pending views of them).
bool PendingIsSendFile(const WrittenPendingFile *written, std::string_view modBytes,
                       const std::vector<std::string_view> &pending);

// The disk asked to start writing the file's bytes, not waited for.
void StartWriting(const std::string &path);

// Where there is no send file yet: the pending file, as long as the pending
// lines with CR LF, made the send file under its name, its bytes on the disk
// first (as a send file appended to is), rather than copied into a new one.
// False where that cannot be done (the pending file not as long, not this
// user's or not as a send file made now would be, a send file there
// meanwhile, another file system): nothing is changed then.
bool PendingBecomesSendFile(const std::string &modFile, const std::string &sedFile,
                            const std::vector<std::string_view> &pending);

} // namespace orvik
