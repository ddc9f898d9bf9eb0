// A file replaced whole from bytes made while they are written (beside
// ReplaceFileAtomic of filelayer.h, which takes them in one buffer).
#pragma once

#include "common/filelayer.h"

#include <functional>
#include <string_view>

namespace common {

// As ReplaceFileAtomic: write gives the bytes, piece by piece, to put (false
// when a write failed) and returns false to give up, the file then left as it
// was. A large file is so written without being held whole.
using FilePieceWriter = std::function<bool(std::string_view)>;
bool ReplaceFileAtomicWith(const QString& path, const std::function<bool(const FilePieceWriter& put)>& write,
                           unsigned newFileMode = kModeShared, QString* error = nullptr);

} // namespace common
