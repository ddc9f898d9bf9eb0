// The flash conversions of the job form: 46 for a missing flash file and 48 for an
// empty one before the converter runs, else the converter's code (0, 45, 46).
#pragma once

#include <QString>

#include <cstdint>

namespace varrow {

class TForm1;

// The binary image of a ".s24" file (converter job type 3).
int32_t MakeBinFile(const TForm1 &form, const QString &in, const QString &out);
// The ".prb" file of a ".s24" file: kind 1 keeps the checksum on screen (job type 5),
// any other kind closes by itself (job type 6).
int32_t MakePrbFile(const TForm1 &form, int kind, const QString &in, const QString &out);

} // namespace varrow
