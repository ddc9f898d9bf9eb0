// The flash ROM conversions of a ".s24" file (S-records with 24-bit addresses):
// to the binary image the serial flash update sends, and to the escaped ".prb"
// lines of the registers that take their program over the network. Both stream
// the input line by line and report one gauge step per line. No widget.
#pragma once

#include <cstdint>
#include <string>

namespace varrow::convert {

class ProgressSink;

// Result codes of the flash conversions.
enum FlashResult : int {
    FlashOk = 0,
    FlashBadRecord = 45,    // no S2/S8 record, a bad hex digit, a bad checksum (image), a record going back (.prb)
    FlashInputMissing = 46,
};

// The data bytes of the S2 records from the first record's address on; gaps up to
// a higher address are filled with $FF, a record below the end of the previous one
// follows right after it, an odd image gets one $FF. Each record's checksum is checked.
int convertS24ToImage(const std::string &inPath, const std::string &outPath, ProgressSink *progress = nullptr);

// One ".prb" line per S2 record, then the closing line with the checksum: the 16-bit
// sum over $000000-$17FFFB of the data bytes, $FF for every address no record
// covers, and every data byte beyond. checksum gets that sum also after a failure.
int convertS24ToPrb(const std::string &inPath, const std::string &outPath, uint16_t *checksum,
                    ProgressSink *progress = nullptr);

// The escaped form of one byte in a ".prb" line.
void appendPrbByte(std::string &out, uint8_t byte);

} // namespace varrow::convert
